/*
 * Turns a gun toward the best target around it and tells the gun when to fire. A trigger sphere,
 * made on the first frame as a child object, reports units coming and going, and those events keep
 * the lists of targets in range. OnFrame then fits the sphere to the gun's aim range, ranks the
 * living targets, turns the model toward the first and passes the ranking on. _targetsInRange and
 * _enemiesInRange share one index and _rankOrder holds those indices, so code that adds or removes
 * a target must change all three together. The carrier's death ends this through DestroyTurret.
 */
#include "game/weapons/guns/turret_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/enemies/base/custom_trigger.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "game/weapons/guns/gun_controller.h"

namespace Vortanix {
namespace {

using engine::Quat;
using engine::Vec3;

HealthController* FindHealth(engine::SceneObject& object) {
    if (auto* h = object.GetComponentInChildren<HealthController>()) return h;
    return object.GetComponentInParent<HealthController>();
}

/// Higher priority first, then nearer first, as one number: the priority flipped into the high half,
/// the distance's bits (a distance is never negative, and the bits of such floats order as the
/// floats do) in the low half.
std::uint64_t RankKey(int priority, float distance) {
    // The XOR turns signed order into unsigned order and the inversion makes higher priorities
    // smaller: priority 1 gives 0x7FFFFFFE, 0 gives 0x7FFFFFFF and -1 gives 0x80000000, so they
    // sort in that order whatever the distances.
    const std::uint32_t first = ~(static_cast<std::uint32_t>(priority) ^ 0x80000000u);
    return (static_cast<std::uint64_t>(first) << 32) | std::bit_cast<std::uint32_t>(distance);
}

/// Sorts nearly sorted keys in place: insertion while few moves are needed, else a full sort.
template <class T>
void SortRanked(std::vector<T>& items) {
    auto before = [](const T& a, const T& b) { return a.key != b.key ? a.key < b.key : a.order < b.order; };
    std::size_t moves = 0;
    // The budget grows with the list, the worst case of insertion with its square: 18 items need
    // at most 153 moves of 160 allowed, so the full sort can only be reached from 19 items on (171
    // against 168).
    const std::size_t budget = 8 * items.size() + 16;
    for (std::size_t i = 1; i < items.size(); ++i) {
        const T item = items[i];
        std::size_t j = i;
        for (; j > 0 && before(item, items[j - 1]); --j) items[j] = items[j - 1];
        items[j] = item;
        moves += i - j;
        if (moves > budget) {
            std::sort(items.begin(), items.end(), before);
            return;
        }
    }
}

float MaxAxis(Vec3 v) { return std::max({std::abs(v.x), std::abs(v.y), std::abs(v.z)}); }

Quat Nlerp(Quat from, Quat to, float t) {
    // A quaternion and its negative are the same rotation; flipping one on a negative dot product
    // makes the blend take the shorter way round.
    if (glm::dot(from, to) < 0) to = -to;
    return glm::normalize(glm::lerp(from, to, engine::math::Clamp01(t)));
}

}  // namespace

void TurretController::OnFirstFrame() {
    _gun.Reset(GetComponent<GunController>());
    const std::string who = fmt::format("TurretController on \"{}\"", Owner().Name());
    for (float* speed : {&rotationSpeed, &fixRotationSpeed}) {
        if (std::isfinite(*speed) && *speed >= 0) continue;
        engine::Log::Warning(fmt::format("{} has a negative {} ({}); using 10", who,
                                         speed == &rotationSpeed ? "rotationSpeed" : "fixRotationSpeed", *speed));
        *speed = 10;
    }
    if (!_gun) {
        engine::Log::Warning(who + " has no GunController on its object; it aims nothing");
    } else {
        CreateRangeCollider();
        // Rest poses have to be read before aiming turns the models. A null model still gets an
        // entry, so that the index matches modelsPerBulletCount in RestLocalRotation.
        for (const auto& model : _gun->modelsPerBulletCount)
            _modelRestRotations.push_back(model ? model->GetTransform().LocalRotation() : Quat(1, 0, 0, 0));
    }
    _weaponController.Reset(GetComponent<::WeaponController>());
    const engine::Transform& t = GetTransform();
    _initialLocalForward = t.LocalRotation() * engine::math::Forward;
    if (HealthController* carrier = GetComponentInParent<HealthController>())
        _connections.push_back(carrier->OnKilled.Connect([this] { DestroyTurret(); }));
    if (::WeaponController* weapon = _weaponController.Get())
        _connections.push_back(weapon->OnActivated.Connect([this](bool active) { SetActive(active); }));
}

void TurretController::OnDestroyed() {
    // The handlers capture this, so they must be cut before the component goes; the carrier or the
    // weapon may outlive it.
    for (auto& c : _connections) c.Disconnect();
}

void TurretController::CreateRangeCollider() {
    engine::SceneObject& range = GetWorld().CreateObject("RangeCollider", &GetTransform());
    range.GetTransform().SetLocalPosition(Vec3(0));
    // On its own layer, which the project keeps bullets (and other spheres, the ground) from testing against.
    if (int layer = engine::Layers::NameToLayer(rangeLayer); layer >= 0) range.SetLayer(layer);
    engine::World::CreationBatch batch(GetWorld());
    auto* sphere = range.AddComponent<engine::physics::SphereCollider>();
    sphere->isTrigger = true;
    _rangeCollider.Reset(sphere);
    FollowAimRange();
    auto* relay = range.AddComponent<CustomTrigger>();
    relay->tags = _gun->aimTags;
    relay->triggerEnter.AddListener([this](engine::SceneObject& other) { HandleEnter(other); });
    relay->triggerExit.AddListener([this](engine::SceneObject& other) { HandleExit(other); });
}

void TurretController::FollowAimRange() {
    engine::physics::SphereCollider* sphere = _rangeCollider.Get();
    GunController* gun = _gun.Get();
    if (!sphere || !gun) return;
    const float scale = MaxAxis(sphere->GetTransform().LossyScale());
    // aimRange is in world units, but the object's scale multiplies the radius: range 20 under a
    // largest axis scale of 2 needs radius 10. A zero scale takes the range as it is instead of
    // dividing by zero.
    const float radius = scale > 0 ? gun->bulletParameters.aimRange / scale : gun->bulletParameters.aimRange;
    if (std::abs(sphere->radius - radius) > 1e-5f) sphere->radius = radius;
}

void TurretController::HandleEnter(engine::SceneObject& other) {
    HealthController* health = FindHealth(other);
    if (!health) return;
    // A unit with several colliders can enter more than once; the list holds it once.
    for (const auto& t : _targetsInRange)
        if (t == health) return;
    // The size before the push is the new target's place. It joins the end of the ranking, and the
    // next GetTargets sorts it in.
    _rankOrder.push_back(static_cast<std::uint32_t>(_targetsInRange.size()));
    _targetsInRange.emplace_back(health);
    // Stored even when there is no Enemy, because the index has to match _targetsInRange; a null
    // entry ranks as priority 0.
    _enemiesInRange.emplace_back(health->GetComponent<Enemy>());
}

void TurretController::HandleExit(engine::SceneObject& other) {
    HealthController* health = FindHealth(other);
    if (!health) return;
    EraseTargets([&](const engine::Ref<HealthController>& t) { return t == health; });
}

// Closes the gaps without changing the order of the survivors, then renumbers the ranking. With
// four places, place 1 gone and _rankOrder {3, 1, 0, 2}, _newPlace becomes {0, kGone, 1, 2} and
// _rankOrder {2, 0, 1}.
template <class Pred>
void TurretController::EraseTargets(Pred gone) {
    constexpr std::uint32_t kGone = ~0u;
    std::size_t kept = 0;
    while (kept < _targetsInRange.size() && !gone(_targetsInRange[kept])) ++kept;
    if (kept == _targetsInRange.size()) return;
    _newPlace.resize(kept);
    for (std::size_t i = 0; i < kept; ++i) _newPlace[i] = static_cast<std::uint32_t>(i);
    for (std::size_t i = kept; i < _targetsInRange.size(); ++i) {
        if (gone(_targetsInRange[i])) {
            _newPlace.push_back(kGone);
            continue;
        }
        _newPlace.push_back(static_cast<std::uint32_t>(kept));
        if (kept != i) {
            _targetsInRange[kept] = std::move(_targetsInRange[i]);
            _enemiesInRange[kept] = std::move(_enemiesInRange[i]);
        }
        ++kept;
    }
    _targetsInRange.resize(kept);
    _enemiesInRange.resize(kept);
    std::size_t ranked = 0;
    for (std::uint32_t place : _rankOrder)
        if (_newPlace[place] != kGone) _rankOrder[ranked++] = _newPlace[place];
    _rankOrder.resize(ranked);
}

int TurretController::GetPriority(const HealthController& target) {
    const Enemy* enemy = target.GetComponent<Enemy>();
    return enemy ? enemy->priority : 0;
}

// Each call rebuilds the returned list, so callers must not hold the reference or its raw pointers
// across frames.
const std::vector<HealthController*>& TurretController::GetTargets() {
    _ranked.clear();
    // A target destroyed or handed out again by the pool reads as gone: it leaves the list for good.
    EraseTargets([](const engine::Ref<HealthController>& t) { return !t; });
    if (_targetsInRange.empty()) return _ranked;
    const Vec3 from = GetTransform().Position();
    // Built in the last frame's ranking, which mostly still holds, so an insertion sort has little to
    // do; the keys are all different (the place in range breaks ties), so any sort gives this order.
    _scratch.clear();
    _unranked.clear();
    for (std::uint32_t i : _rankOrder) {
        HealthController* target = _targetsInRange[i].Get();
        // Dead units stay in range and in _rankOrder, only unranked; if they were dropped here,
        // one whose health rises again would never be ranked.
        if (target->health <= 0) {
            _unranked.push_back(i);
            continue;
        }
        // The unit's Enemy, found when it came into range (GetPriority's search, a few hundred times a
        // frame, was a good part of the turrets' frame).
        const Enemy* enemy = _enemiesInRange[i].Get();
        const float distance = glm::distance(from, target->GetTransform().Position());
        _scratch.push_back({RankKey(enemy ? enemy->priority : 0, distance), i});
    }
    SortRanked(_scratch);
    _rankOrder.clear();
    for (const Ranked& r : _scratch) {
        _ranked.push_back(_targetsInRange[r.order].Get());
        _rankOrder.push_back(r.order);
    }
    // Keeps every place in range in _rankOrder exactly once, which EraseTargets and the next
    // call's loop depend on.
    _rankOrder.insert(_rankOrder.end(), _unranked.begin(), _unranked.end());
    return _ranked;
}

void TurretController::OnFrame() {
    // SetActive can enable the component again after DestroyTurret; this flag keeps it stopped.
    if (_destroyed) return;
    GunController* gun = _gun.Get();
    FollowAimRange();
    const std::vector<HealthController*>& targets = GetTargets();
    if (targets.empty()) {
        RotateToDefaultRotation();
    } else {
        RotateTowardsTarget(AimPoint(*targets.front()));
        if (gun) {
            // Mostly the same targets as the frame before: handles are renewed only where they differ.
            auto& active = gun->ActiveTargets;
            active.resize(targets.size());
            for (std::size_t i = 0; i < targets.size(); ++i)
                if (active[i].Get() != targets[i]) active[i].Reset(targets[i]);
        }
    }
    if (gun) gun->SetFireStatus(!targets.empty());
}

// The lead grows linearly between the two speed limits: with limits (5, 15) and offsets (1, 3), a
// speed of 10 gives t = 0.5 and a lead of 2. At or below the lower limit there is no lead at all,
// and equal limits give the full upper offset to anything faster.
Vec3 TurretController::AimPoint(const HealthController& target) const {
    Vec3 aim = target.GetTargetPosition();
    if (!useOffset) return aim;
    const auto* body = target.GetComponent<engine::physics::Rigidbody>();
    if (!body) return aim;
    const Vec3 velocity = body->Velocity();
    const float speed = glm::length(velocity);
    if (speed <= offsetSpeedLimits.x) return aim;
    const float span = offsetSpeedLimits.y - offsetSpeedLimits.x;
    const float t = span > 0 ? engine::math::Clamp01((speed - offsetSpeedLimits.x) / span) : 1.f;
    const float lead = offsets.x + (offsets.y - offsets.x) * t;
    const Vec3 direction = speed > 0.00001f ? velocity / speed : Vec3(0);
    if (debugLog) engine::Log::Info(fmt::format("Aim Speed:{} Offset:{}", speed, lead));
    return aim + direction * lead;
}

void TurretController::RotateTowardsTarget(Vec3 aimPosition) {
    engine::Transform& model = _gun ? _gun->GetActiveGunTransform() : GetTransform();
    const Vec3 toAim = aimPosition - GetTransform().Position();
    if (glm::dot(toAim, toAim) < 1e-12f) return;
    const Vec3 look = engine::math::ToEuler(engine::math::LookRotation(toAim));
    const Vec3 current = engine::math::ToEuler(model.Rotation());
    // An axis that is switched off keeps its current angle, while roll comes from the look
    // rotation in either case.
    const Vec3 wanted(dynamicXRotation ? look.x : current.x, dynamicYRotation ? look.y : current.y, look.z);
    // At speed 10 and 60 frames per second t is about 0.17, a sixth of the remaining turn each
    // frame; the clamp stops a long frame from turning past the target.
    const float t = engine::math::Clamp01(GetWorld().GetTime().DeltaTime() * rotationSpeed);
    model.SetRotation(glm::slerp(model.Rotation(), engine::math::FromEuler(wanted), t));
}

Quat TurretController::RestLocalRotation(const engine::Transform& model) const {
    if (&model != &GetTransform() && _gun) {
        const auto& models = _gun->modelsPerBulletCount;
        for (std::size_t i = 0; i < models.size() && i < _modelRestRotations.size(); ++i)
            if (models[i] && &models[i]->GetTransform() == &model) return _modelRestRotations[i];
    }
    return engine::math::LookRotation(_initialLocalForward);
}

void TurretController::RotateToDefaultRotation() {
    // The model that aims is the one that comes back to rest (the turret's own object when the gun has
    // no separate models).
    engine::Transform& model = _gun ? _gun->GetActiveGunTransform() : GetTransform();
    // A long frame can push t above 1; Nlerp clamps it. The blend is in local space, so the rest
    // pose stays relative to a parent that moves.
    const float t = fixRotationSpeed * GetWorld().GetTime().DeltaTime();
    model.SetLocalRotation(Nlerp(model.LocalRotation(), RestLocalRotation(model), t));
}

void TurretController::SetActive(bool activate) { SetEnabled(activate); }

void TurretController::DestroyTurret() {
    if (_destroyed) return;
    _destroyed = true;
    engine::World& world = GetWorld();
    engine::SceneObject* range = _rangeCollider ? &_rangeCollider->Owner() : nullptr;
    // A copy, because SetParent(nullptr) below takes each part away from the turret while the loop
    // runs.
    std::vector<engine::Transform*> children = GetTransform().Children();
    for (engine::Transform* child : children) {
        engine::SceneObject& part = child->Owner();
        // The sphere is no part that falls off; it is destroyed at the end, without the delay.
        if (&part == range) continue;
        engine::World::CreationBatch batch(world);
        part.AddComponent<engine::physics::Rigidbody>();
        auto* box = part.AddComponent<engine::physics::BoxCollider>();
        if (auto* mesh = part.GetComponent<engine::render::MeshRenderer>()) box->size = mesh->size;
        child->SetParent(nullptr, true);
        world.Destroy(part, 5);
    }
    // OnFrame returns early from now on, so the gun has to be told here to stop.
    if (GunController* gun = _gun.Get()) gun->SetFireStatus(false);
    SetEnabled(false);
    if (range) world.Destroy(*range);
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::TurretController, "Vortanix.TurretController") {
    using T = Vortanix::TurretController;
    // The strings are the registered names, separate from the C++ identifiers, so renaming a
    // member does not rename its field.
    t.Field("rotationSpeed", &T::rotationSpeed).Field("fixRotationSpeed", &T::fixRotationSpeed);
    t.Field("dynamicXRotation", &T::dynamicXRotation).Field("dynamicYRotation", &T::dynamicYRotation);
    t.Field("useOffset", &T::useOffset).Field("offsetSpeedLimits", &T::offsetSpeedLimits);
    t.Field("offsets", &T::offsets).Field("debugLog", &T::debugLog).Field("rangeLayer", &T::rangeLayer);
    t.Operation("SetActive", &T::SetActive).Operation("DestroyTurret", &T::DestroyTurret);
}
