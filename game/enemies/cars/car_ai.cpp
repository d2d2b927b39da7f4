/*
 * Runs an enemy car from its wave data to its removal. The parts are looked up once, by whichever
 * entry point comes first, and a missing part marks the car broken. A routine applies drag and
 * health at once and the guns a frame later, while each frame turns the target into a planned
 * point and that into steering, throttle and brake. Death stops the set-up, a second routine sinks
 * the wreck, and the pool callbacks reset the state. Set-up and reset both start from the template
 * values captured at lookup.
 */
#include "game/enemies/cars/car_ai.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/pool/object_pool.h"
#include "engine/render/camera.h"
#include "engine/scene/instantiate.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/cars/car_collider_damager.h"
#include "game/enemies/cars/car_report.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "game/weapons/guns/gun_controller.h"
#include "game/weapons/weapon_stats.h"

namespace Vortanix {

namespace {

/// Frames an enabled agent may stay out of the crowd before the car says it has no mesh.
constexpr int kUnplacedFramesBeforeWarning = 10;

// Drops the height, so a difference in level between car and target adds nothing to distances or
// turn angles.
engine::Vec3 Flat(engine::Vec3 v) { return {v.x, 0, v.z}; }

// The isfinite test turns away infinity, which would pass the comparison alone. Zero is accepted
// here, unlike the health factor in SetUp.
bool ValidFactor(float f) { return std::isfinite(f) && f >= 0; }

/// The first factor of an override that is not a finite, non-negative number; null when all are.
const char* BadFactor(const WaveGunParameters& g) {
    // The text is the field's path inside the override, which GunFor appends to the entry's place:
    // a bad bullet speed in the second entry is logged as guns[1].bulletFactors.speedFactor.
    if (!ValidFactor(g.fireRateFactor)) return "fireRateFactor";
    if (!ValidFactor(g.fireDelayFactor)) return "fireDelayFactor";
    if (!ValidFactor(g.burstDelayFactor)) return "burstDelayFactor";
    if (!ValidFactor(g.burstFireCountFactor)) return "burstFireCountFactor";
    const WaveBulletParameters& b = g.bulletFactors;
    if (!ValidFactor(b.speedFactor)) return "bulletFactors.speedFactor";
    if (!ValidFactor(b.lifeTimeDurationFactor)) return "bulletFactors.lifeTimeDurationFactor";
    if (!ValidFactor(b.aimRangeFactor)) return "bulletFactors.aimRangeFactor";
    if (!ValidFactor(b.damageFactor)) return "bulletFactors.damageFactor";
    return nullptr;
}

}  // namespace

// The spawner calls SetData and MoveDummy in the frame it makes a car, before the car's first frame,
// so what they reach is found at creation.
void CarAI::OnCreated() { FindParts(); }

void CarAI::FindParts() {
    if (_partsFound) return;
    // Set before the lookups, so a broken car stays broken through every reuse and logs its error
    // once.
    _partsFound = true;
    // The pool renews every handle of a reused copy, so the parts are kept as plain pointers: they are
    // components of this object and live exactly as long as it.
    _agent = GetComponent<engine::navigation::NavAgent>();
    _car = GetComponent<engine::vehicle::VehicleController>();
    _body = GetComponent<engine::physics::Rigidbody>();
    _rCarController = GetComponent<::RCarController>();
    _enemy = GetComponent<Enemy>();
    _health = GetComponent<HealthController>();
    // Only the first missing part in this order is named; a car that lacks two shows the second
    // after the first has been added.
    const char* missing = !_car              ? "VehicleController"
                          : !_agent          ? "NavAgent"
                          : !_body           ? "Rigidbody"
                          : !_rCarController ? "RCarController"
                          : !_health         ? "Vortanix.HealthController"
                          : !_enemy          ? "Vortanix.Enemy"
                                             : nullptr;
    if (missing) {
        // The captured template values stay at zero and _gunBases stays empty on this path, so
        // code that reads them or the part pointers has to test _broken first.
        _broken = true;
        engine::Log::Error(fmt::format("CarAI on \"{}\": /components: the car has no {}; it stays still and harmless",
                                       Owner().Name(), missing));
        return;
    }
    // The agent only plans: the kit drives the car.
    _agent->updatePosition = false;
    _agent->updateRotation = false;
    // Captured before any wave data is applied, because SetUp overwrites these values; a later
    // capture would take one wave's numbers for the template's.
    _baseHealth = _health->InitialHealth();
    _baseDrag = _body->drag;
    _baseAngularDrag = _body->angularDrag;
    // The braces fill GunBase in its declared member order. Three floats stand side by side there,
    // so changing one order without the other would swap them silently.
    for (GunController* gun : Owner().GetComponentsInChildren<GunController>(true))
        _gunBases.push_back({gun, gun->burstFire, gun->fireRate, gun->fireDelay, gun->burstDelay, gun->burstFireCount,
                             gun->bulletParameters});
}

void CarAI::OnFirstFrame() {
    FindParts();
    // May find no player yet; OnFrame looks again whenever it aims for the player and this
    // reference is empty.
    _playerController.Reset(PlayerController::Instance());
}

// --- wave data -------------------------------------------------------------------------------------

void CarAI::SetData(const EnemyCarData& data) {
    FindParts();
    if (_broken) return;
    if (!Owner().ActiveInHierarchy()) {
        engine::Log::Warning(
            fmt::format("CarAI on \"{}\": wave data given to an inactive car; ignored", Owner().Name()));
        return;
    }
    // Stops an earlier set-up that is still waiting for its next frame, which would otherwise arm
    // guns from the old data after the new data has been applied.
    _setUp.Stop();
    _setUp = StartRoutine(SetUp(data));
}

// The data is taken by value because the coroutine outlives the call: the part after the wait
// still reads it when the caller's object may be gone.
engine::Routine CarAI::SetUp(EnemyCarData data) {
    if (_broken) co_return;
    const std::string& name = Owner().Name();
    // Both branches write the drag, so a rejected value cannot leave the previous wave's drag on a
    // reused car.
    if (std::isfinite(data.drag) && data.drag >= 0) {
        _body->drag = data.drag;
    } else {
        engine::Log::Warning(fmt::format("CarAI on \"{}\": drag {} is not a valid drag; the template's {} is kept",
                                         name, data.drag, _baseDrag));
        _body->drag = _baseDrag;
    }
    _rCarController->Initialize();
    float healthFactor = data.healthFactor;
    // NaN compares false with everything and would slip past the second test alone, hence isfinite
    // first.
    if (!std::isfinite(healthFactor) || healthFactor <= 0) {
        engine::Log::Warning(fmt::format("CarAI on \"{}\": healthFactor {} is not a positive factor; 1 is used", name,
                                         data.healthFactor));
        healthFactor = 1;
    }
    // From the template's health every time, so a reused car does not compound the factors.
    _health->health = _baseHealth;
    _health->FactorHealth(healthFactor);
    _enemy->enemyMoneyFactor = data.moneyFactor;
    // Put back before the wait and for every recorded gun, so a gun the new data does not mention
    // loses the last wave's factors too.
    for (GunBase& base : _gunBases) RestoreGunBase(*base.gun);
    co_await engine::NextFrame{};
    // OnTargetDeath stops only the routine held in _setUp; a caller that runs SetUp under its own
    // handle relies on this test.
    if (_dead) co_return;
    ApplyGunOverrides(data);
}

void CarAI::RestoreGunBase(GunController& gun) {
    for (const GunBase& b : _gunBases) {
        if (b.gun != &gun) continue;
        gun.burstFire = b.burstFire;
        gun.fireRate = b.fireRate;
        gun.fireDelay = b.fireDelay;
        gun.burstDelay = b.burstDelay;
        gun.burstFireCount = b.burstFireCount;
        gun.bulletParameters = b.bullets;
    }
}

// Takes the entries in order, each on its own. Two entries for one weapon type reach the same gun,
// and its base is not restored between them.
void CarAI::ApplyGunOverrides(const EnemyCarData& data) {
    for (std::size_t i = 0; i < data.guns.size(); ++i) {
        const WaveGunParameters& g = data.guns[i];
        GunController* gun = GunFor(g, i);
        if (!gun) continue;
        _rCarController->ActivateWeapon(g.weaponType, true);
        // Remembered for OnDespawned, which switches these types off again; a type listed twice is
        // just switched off twice.
        _armed.push_back(g.weaponType);
        gun->FactorData(g);
    }
}

// An override the car cannot take is named with its place in the data and skipped; the car's other
// guns still get theirs.
GunController* CarAI::GunFor(const WaveGunParameters& g, std::size_t index) {
    const int type = static_cast<int>(g.weaponType);
    const std::string place = fmt::format("CarAI on \"{}\": guns[{}]", Owner().Name(), index);
    // The checks run from presence to kind to numbers, so the log gives the first reason that
    // applies, and nothing on the car has changed when an override is refused.
    auto it = _rCarController->WeaponControllers.find(g.weaponType);
    if (it == _rCarController->WeaponControllers.end()) {
        engine::Log::Warning(fmt::format("{}.weaponType: the car carries no {} (type {}); that override is skipped",
                                         place, WeaponStats::WeaponName(type), type));
        return nullptr;
    }
    auto* gun = it->second->GetComponent<GunController>();
    if (!gun) {
        engine::Log::Warning(fmt::format("{}.weaponType: the car's {} (type {}) is not a gun; that override is skipped",
                                         place, WeaponStats::WeaponName(type), type));
        return nullptr;
    }
    if (const char* bad = BadFactor(g)) {
        engine::Log::Warning(
            fmt::format("{}.{}: not a finite factor of 0 or more; that override is skipped", place, bad));
        return nullptr;
    }
    return gun;
}

// --- driving ---------------------------------------------------------------------------------------

void CarAI::MoveDummy(bool dummy) {
    FindParts();
    movingDummy = dummy;
    if (_broken) return;
    _agent->SetEnabled(!dummy);
    if (dummy) {
        // While the dummy flag is on, OnFrame sets nothing but the throttle, so a turn or brake
        // left from earlier driving has to be cleared here or it would last the whole drive-in.
        _car->SetSteerWithDirection(engine::Vec3(0));
        _car->SetBreak(false);
        _rCarController->PauseAllWeapons();
        _clearingWalls = false;
    } else {
        _rCarController->ResumeAllWeapons();
        // Also set when the car was no dummy before; the first ClearWalls then finds no wall and
        // ends it.
        _clearingWalls = true;
    }
}

// Repeats every frame until the overlap test comes back empty. Until then the car is kept on the
// Outsider layer, and the first clear frame ends that through FixLayer.
void CarAI::ClearWalls() {
    const int wall = engine::Layers::NameToLayer(arenaWallLayer);
    const int outsider = engine::Layers::NameToLayer("Outsider");
    // Besides ending a check that cannot work, this keeps the mask below from shifting by a
    // negative count, which C++ leaves undefined.
    if (wall < 0 || outsider < 0) {
        _clearingWalls = false;
        return;
    }
    const engine::Vec3 middle = GetTransform().TransformPoint(_body->CenterOfMass());
    const bool overlapping =
        !engine::physics::Physics::OverlapSphere(GetWorld(), middle, wallClearance, 1u << wall, false).empty();
    if (overlapping) {
        _enemy->SetLayer(outsider);
        return;
    }
    _enemy->FixLayer();
    _clearingWalls = false;
}

void CarAI::OnFrame() {
    if (_broken || _dead) return;
    if (movingDummy) {
        _car->CurrentAcceleration = 1;
        return;
    }
    // Comes before the target test, so a car that has no target yet still gets out of its
    // pass-through state.
    if (_clearingWalls) ClearWalls();
    if (!_targetPosition) return;
    if (rotateToTargetWhenOffscreen && IsOffscreen()) FaceTarget();
    engine::Vec3 aim = *_targetPosition;
    // Aiming for the player only replaces the point: a target must be set to get this far, and
    // with no player found the car drives to that target.
    if (aimForPlayerPosition) {
        if (!_playerController) _playerController.Reset(PlayerController::Instance());
        if (_playerController) aim = _playerController->Owner().GetTransform().Position();
    }
    Drive(aim);
}

// The screen spans 0 to 1, so with an offset of 0.2 a car at x = 1.1 still counts as visible and
// one at x = 1.3 does not. Without a main camera the answer is false, and the car never snaps
// round.
bool CarAI::IsOffscreen() const {
    engine::render::Camera* camera = engine::render::Camera::Main(GetWorld());
    if (!camera) return false;
    const engine::Vec3 v = camera->WorldToViewportPoint(GetTransform().Position());
    return v.x < -offscreenOffset || v.x > 1 + offscreenOffset || v.y > 1 + offscreenOffset || v.y < -offscreenOffset;
}

void CarAI::FaceTarget() {
    const engine::Vec3 d = Flat(*_targetPosition - GetTransform().Position());
    // Directly above or below the target there is no heading, and normalizing a zero vector would
    // put NaN into the body's rotation.
    if (glm::length(d) < 1e-4f) return;
    _body->MoveRotation(engine::math::LookRotation(glm::normalize(d)));
    _car->SetSteerWithDirection(glm::normalize(d));
}

// The agent plans from the car's own position every frame and moves nothing, so its desired velocity
// is the direction of the path ahead of the car (toward its next corner). The planned position lies
// that way, as far ahead as the path's end but never more than navmeshMaxAllowedDistance.
void CarAI::Drive(engine::Vec3 aimPoint) {
    if (!_agent->IsActiveAndEnabled()) {
        Stop();
        return;
    }
    _agent->SetDestination(aimPoint);
    // The crowd places a newly enabled agent at its next update; only a car that stays unplaced has no
    // mesh anywhere near.
    _unplacedFrames = _agent->IsOnNavMesh() ? 0 : _unplacedFrames + 1;
    // The count restarts at 0 on any placed frame, so the warning needs eleven unplaced frames in
    // a row. It is given once until ResetForReuse clears the flag.
    if (_unplacedFrames > kUnplacedFramesBeforeWarning && !_offMeshWarned) {
        _offMeshWarned = true;
        const engine::Vec3 p = GetTransform().Position();
        engine::Log::Warning(fmt::format(
            "CarAI on \"{}\": no navigation mesh near ({:.2f}, {:.2f}, {:.2f}); the car waits until it is on one",
            Owner().Name(), p.x, p.y, p.z));
    }
    const engine::Vec3 position = GetTransform().Position();
    const engine::Vec3 toEnd = Flat(_agent->Destination() - position);
    const engine::Vec3 pathDirection = engine::math::NormalizeOrZero(Flat(_agent->DesiredVelocity()));
    // Direction comes from the path, length from the straight line to its end. Without a desired
    // velocity the lead points straight at the end.
    engine::Vec3 lead = glm::length(pathDirection) > 0 ? pathDirection * glm::length(toEnd) : toEnd;
    const float gap = glm::length(lead);
    // Shortens the lead and keeps its direction: an end 50 away with a limit of 20 is scaled by
    // 0.4. The variable gap keeps the full 50, so the stop test below still measures the distance
    // to the end.
    if (gap > navmeshMaxAllowedDistance) lead *= navmeshMaxAllowedDistance / gap;
    _plannedPosition = position + lead;
    _car->SetSteerWithDirection(engine::math::NormalizeOrZero(lead));
    // A length is never below 0, so with navmeshReachedDistance at its default of 0 only a missing
    // path stops the car here.
    if (gap < navmeshReachedDistance || !_agent->HasPath()) {
        Stop();
        return;
    }
    // Asked only after the stop test, so a car waiting at its goal gathers no pressed time.
    if (BackingOff()) {
        _car->CurrentAcceleration = -1;
        // Undoes the steering set above, so the car reverses straight; the brake may still be on
        // from the frame before.
        _car->SetSteerAxis(0);
        _car->SetBreak(false);
        return;
    }
    _car->CurrentAcceleration = 1;
    const float angle = engine::math::Angle(Flat(GetTransform().Forward()), lead);
    // The throttle stays on while braking, and both limits must be met. By default 40 degrees at
    // speed 35 brakes, while 40 degrees at speed 20 does not.
    _car->SetBreak(angle >= breakAngleThreshold && _car->CurrentSpeed() > breakMinSpeedThreshold);
}

// Pressed against something it cannot push away, the car would drive into it for ever: against the
// player's car wedged on it by a wall, neither car could get clear and the wave could never end.
bool CarAI::BackingOff() {
    const float dt = GetWorld().GetTime().DeltaTime();
    // Once begun, the retreat runs its full time whatever the speed. With 1 second and frames of
    // 0.25, the car reverses on the starting frame and on four more.
    if (_backOffLeft > 0) {
        _backOffLeft -= dt;
        return true;
    }
    if (backOffAfterSeconds <= 0) return false;
    // One frame at pressedSpeed or faster clears the count. Pulling away from rest counts as
    // pressed too, so backOffAfterSeconds should be longer than the car needs to reach that speed.
    _pressedFor = std::abs(_car->CurrentSpeed()) < pressedSpeed ? _pressedFor + dt : 0;
    if (_pressedFor < backOffAfterSeconds) return false;
    _pressedFor = 0;
    _backOffLeft = backOffSeconds;
    return true;
}

void CarAI::Stop() {
    _car->CurrentAcceleration = 0;
    _car->SetBreak(true);
}

// --- contact, death and removal --------------------------------------------------------------------

void CarAI::OnCollisionEnter(const engine::physics::Collision& collision) {
    if (!suicideBomb || _broken || _dead || _enemy->IsDead()) return;
    // The tag is read from the struck body's object, so touching a child collider of the player's
    // car counts as touching the car.
    if (!CarColliderDamager::StruckObject(collision).CompareTag("Player")) return;
    Explode();
}

// The blast is optional but the death is not. It is spawned with a fixed rotation, so it does not
// take on the car's tilt.
void CarAI::Explode() {
    if (!suicideExplosion.Empty())
        engine::Instantiate(GetWorld(), suicideExplosion, GetTransform().Position(), engine::Quat(1, 0, 0, 0));
    else
        engine::Log::Warning(
            fmt::format("CarAI on \"{}\": suicideExplosion is not set; the car dies without a blast", Owner().Name()));
    CarReport::Of(GetWorld()).RecordSuicide();
    _health->Kill();
}

// A broken car is marked dead and disabled as well, but it leaves before the kill is counted and
// before its parts, which may be null, are touched.
void CarAI::OnTargetDeath() {
    FindParts();
    _dead = true;
    SetEnabled(false);
    // Guns armed after death would fire from the wreck.
    _setUp.Stop();
    if (_broken) return;
    CarReport::Of(GetWorld()).RecordKill();
    // Set once and left standing, since OnFrame returns early for a dead car.
    _car->CurrentAcceleration = 0;
    _car->SetBreak(true);
    _agent->SetEnabled(false);
    _rCarController->MakeCarGhost();
}

void CarAI::Destroy() {
    // The handle lets OnDespawned end a sink still under way, which would otherwise keep moving a
    // car already in the pool.
    if (Owner().ActiveInHierarchy()) _sinking = StartRoutine(Sink());
}

// Moves the height in a straight line over time toward sinkHeight, a world height and not a depth
// below the car. From 1 to -3 in one second, the car is at -1 after half a second.
engine::Routine CarAI::Sink() {
    // Carried down by hand, so physics must not hold it up on the floor.
    if (_body) _body->isKinematic = true;
    engine::Transform& t = GetTransform();
    const float startHeight = t.Position().y;
    float elapsed = 0;
    // A duration of 0 skips the loop, and the car is removed at once from where it stands.
    while (elapsed < sinkDuration) {
        co_await engine::NextFrame{};
        elapsed += GetWorld().GetTime().DeltaTime();
        // The clamp makes the last step end exactly on sinkHeight, even when a long frame
        // overshoots the duration.
        const float k = sinkDuration > 0 ? std::clamp(elapsed / sinkDuration, 0.f, 1.f) : 1.f;
        engine::Vec3 p = t.Position();
        p.y = startHeight + (sinkHeight - startHeight) * k;
        t.SetPosition(p);
    }
    if (_spawnedPoolable)
        GetWorld().Service<engine::pool::ObjectPool>().Despawn(Owner());
    else
        GetWorld().Destroy(Owner());
}

// --- pool --------------------------------------------------------------------------------------------

void CarAI::OnSpawned() {
    FindParts();
    // Tells Sink to hand the car back to the pool; a car that never came through here is destroyed
    // instead.
    _spawnedPoolable = true;
    ResetForReuse();
}

// A reused car starts as the template made it: alive, dynamic, with its template drags and health, its
// weapons working again and its agent back in the crowd.
void CarAI::ResetForReuse() {
    _dead = false;
    movingDummy = false;
    _targetPosition.reset();
    _offMeshWarned = false;
    _clearingWalls = false;
    _unplacedFrames = 0;
    _pressedFor = _backOffLeft = 0;
    SetEnabled(true);
    // Flags and counters above are reset for a broken car too; everything below needs the parts.
    if (_broken) return;
    _body->isKinematic = false;
    _body->drag = _baseDrag;
    _body->angularDrag = _baseAngularDrag;
    _body->SetVelocity(engine::Vec3(0));
    _body->SetAngularVelocity(engine::Vec3(0));
    _car->CurrentAcceleration = 0;
    _car->SetBreak(false);
    _car->SetSteerWithDirection(engine::Vec3(0));
    _agent->SetEnabled(true);
    for (GunBase& base : _gunBases) RestoreGunBase(*base.gun);
    // Either number can differ from the template's, so both are compared; when both match, the
    // health is left alone.
    if (_health->InitialHealth() != _baseHealth || _health->health != _baseHealth) {
        _health->health = _baseHealth;
        _health->FactorHealth(1);
    }
    for (auto& [type, weapon] : _rCarController->WeaponControllers)
        if (_rCarController->IsGunActive(type) && !weapon->IsWorking()) weapon->ContinueWeapon();
}

// The routines are stopped first, so neither wakes in a pooled car. Sink may be the caller through
// Despawn, which is the last thing it does.
void CarAI::OnDespawned() {
    _setUp.Stop();
    _sinking.Stop();
    if (_broken) return;
    // Leaves the car without the wave's weapons, so the next wave arms only what its own data
    // lists.
    for (WeaponType type : _armed) _rCarController->ActivateWeapon(type, false);
    _armed.clear();
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::CarAI, "Vortanix.CarAI") {
    using C = Vortanix::CarAI;
    t.Field("rotateToTargetWhenOffscreen", &C::rotateToTargetWhenOffscreen)
        .Field("offscreenOffset", &C::offscreenOffset);
    t.Field("aimForPlayerPosition", &C::aimForPlayerPosition).Field("suicideBomb", &C::suicideBomb);
    t.Field("navmeshMaxAllowedDistance", &C::navmeshMaxAllowedDistance);
    t.Field("navmeshReachedDistance", &C::navmeshReachedDistance);
    t.Field("breakAngleThreshold", &C::breakAngleThreshold).Field("breakMinSpeedThreshold", &C::breakMinSpeedThreshold);
    // Writing movingDummy as a field changes the flag alone; the MoveDummy operation also switches
    // the agent, the weapons and the wall clearing.
    t.Field("suicideExplosion", &C::suicideExplosion).Field("movingDummy", &C::movingDummy);
    t.Field("arenaWallLayer", &C::arenaWallLayer).Field("wallClearance", &C::wallClearance);
    t.Field("sinkDuration", &C::sinkDuration).Field("sinkHeight", &C::sinkHeight);
    t.Field("backOffAfterSeconds", &C::backOffAfterSeconds).Field("backOffSeconds", &C::backOffSeconds);
    t.Field("pressedSpeed", &C::pressedSpeed);
    t.Operation("OnTargetDeath", &C::OnTargetDeath).Operation("Destroy", &C::Destroy);
    t.Operation("MoveDummy", &C::MoveDummy);
}
