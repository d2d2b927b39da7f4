/*
 * Takes parts of a car's model off and puts them back as the health ratio moves past each group's
 * threshold. OnCreated records the home pose, parent and layer in modelGroups and _parts, two
 * lists that share their indices. A part is then in place, loose (outside the car with a body and
 * collider) or stowed (hidden under its parent). KnockOff makes it loose, PutBack returns it, and
 * Stow puts it back and hides it, after a delay or when the pool takes the car. OnSpawned shows
 * stowed parts again, and OnDestroyed destroys loose ones.
 */
#include "game/enemies/cars/car_disassamble_controller.h"

#include <fmt/format.h>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/shortcuts.h"
#include "game/enemies/health/health_controller.h"

namespace Vortanix {

namespace {
constexpr float kReassembleSeconds = 0.5f;
/// Size of the hull given to a part without a mesh to take it from.
constexpr float kBareHullSize = 0.3f;

/// A convex hull matching the part's visible mesh, so it lands and tumbles like it looks.
void AddHull(engine::SceneObject& part, engine::physics::MeshCollider& hull) {
    using Preset = engine::physics::MeshCollider::Preset;
    auto* mesh = part.GetComponent<engine::render::MeshRenderer>();
    hull.preset = mesh && mesh->mesh == "cylinder" ? Preset::Cylinder : Preset::Box;
    hull.size = mesh ? mesh->size : engine::Vec3(kBareHullSize);
}
}  // namespace

void CarDisassambleController::OnCreated() {
    // A controller set on the component wins over the search through the parents.
    _health = healthController ? healthController.Get() : GetComponentInParent<HealthController>();
    if (_health)
        _healthChanged = _health->OnHealthChanged.Connect([this](float ratio) { ApplyHealthRatio(ratio); });
    else
        engine::Log::Error(fmt::format(
            "CarDisassambleController on \"{}\": healthController: none set and none found above; parts stay on",
            Owner().Name()));
    // One list of parts per group, at the same index. Other methods use one index for both lists,
    // so groups must not be added, removed or reordered after this.
    _parts.resize(modelGroups.size());
    for (std::size_t i = 0; i < modelGroups.size(); ++i) Initialize(i);
}

void CarDisassambleController::Initialize(std::size_t groupIndex) {
    ModelGroup& group = modelGroups[groupIndex];
    // Disassamble calls this again before knocking parts off. The guard keeps the first recording,
    // which is the pose PutBack returns to.
    if (group.initialized) return;
    group.initialized = true;
    group.localPositions.clear();
    group.localRotations.clear();
    group.parentTransforms.clear();
    std::vector<Part>& parts = _parts[groupIndex];
    parts.assign(group.models.size(), {});
    for (std::size_t k = 0; k < group.models.size(); ++k) {
        engine::SceneObject* model = group.models[k].Get();
        if (!model) {
            engine::Log::Warning(
                fmt::format("CarDisassambleController on \"{}\": modelGroups[{}].models[{}] is empty; skipped",
                            Owner().Name(), groupIndex, k));
            // Placeholders keep index k pointing at the same part in models, in the recorded poses
            // and in _parts. The Part itself stays empty, so Alive is false for it.
            group.localPositions.emplace_back(0);
            group.localRotations.emplace_back(0);
            group.parentTransforms.emplace_back();
            continue;
        }
        engine::Transform& t = model->GetTransform();
        group.localPositions.push_back(t.LocalPosition());
        group.localRotations.push_back(t.LocalEulerAngles());
        group.parentTransforms.emplace_back(t.Parent() ? &t.Parent()->Owner() : nullptr);
        parts[k] = {model, t.Parent(), model->Layer()};
    }
}

void CarDisassambleController::ApplyHealthRatio(float ratio) {
    // Both comparisons are strict. With a threshold of 0.4, a ratio of 0.3 takes the group off,
    // 0.5 brings it back, and exactly 0.4 leaves it as it is.
    for (ModelGroup& group : modelGroups)
        if (group.disassambleHealth > ratio && !group.disassambled) Disassamble(group);
    if (destroyAfterDisassemble) return;
    for (ModelGroup& group : modelGroups)
        if (group.disassambleHealth < ratio && group.disassambled) Reassamble(group);
}

// The plain pointer is null for a slot that was empty at creation or was forgotten in OnDespawned.
// It does not notice the object being destroyed, so the group's Ref is asked as well before the
// pointer is used.
bool CarDisassambleController::Alive(std::size_t groupIndex, std::size_t index) const {
    return _parts[groupIndex][index].object && modelGroups[groupIndex].models[index];
}

// --- coming off ----------------------------------------------------------------------------------

void CarDisassambleController::Disassamble(ModelGroup& group) {
    // The index comes from the group's address, so callers must pass an element of modelGroups
    // itself and not a copy of one.
    const std::size_t i = static_cast<std::size_t>(&group - modelGroups.data());
    if (i >= modelGroups.size() || group.disassambled) return;
    Initialize(i);
    for (std::size_t k = 0; k < _parts[i].size(); ++k) {
        if (!Alive(i, k)) continue;
        KnockOff(_parts[i][k]);
        // Each part gets its own timer. On an inactive car none is started, and the part stays
        // loose until something else puts it away, at the latest OnDespawned or OnDestroyed.
        if (destroyAfterDisassemble && Owner().ActiveInHierarchy()) StartRoutine(StowLater(i, k));
    }
    group.disassambled = true;
}

void CarDisassambleController::KnockOff(Part& part) {
    engine::SceneObject& o = *part.object;
    engine::Transform& t = o.GetTransform();
    engine::tween::DoKill(t);  // a part still flying back leaves from where it is
    if (part.stowed) {
        part.stowed = false;
        o.SetActive(true);
    }
    // Off the car first, so the new collider never joins the car's own body.
    t.SetParent(nullptr, true);
    // Only components added here are noted in the Part. A collider or body the part already had is
    // used as it is, and RemoveFlight later leaves it on.
    if (!o.GetComponent<engine::physics::Collider>()) {
        auto* hull = o.AddComponent<engine::physics::MeshCollider>();
        AddHull(o, *hull);
        part.addedCollider = hull;
    }
    auto* body = o.GetComponent<engine::physics::Rigidbody>();
    if (!body) {
        body = o.AddComponent<engine::physics::Rigidbody>();
        part.addedBody = body;
    }
    // A negative index means the project has no such layer; the part then keeps its own.
    if (const int ghost = engine::Layers::NameToLayer("CarGhost"); ghost >= 0) o.SetLayer(ghost);
    body->AddForce({engine::Random::Range(-force, force), force, engine::Random::Range(-force, force)},
                   engine::physics::ForceMode::Impulse);
    body->AddTorque({engine::Random::Range(-torque, torque), engine::Random::Range(-torque, torque),
                     engine::Random::Range(-torque, torque)},
                    engine::physics::ForceMode::Impulse);
    part.loose = true;
}

// --- going back ----------------------------------------------------------------------------------

void CarDisassambleController::Reassamble(ModelGroup& group) {
    const std::size_t i = static_cast<std::size_t>(&group - modelGroups.data());
    if (i >= modelGroups.size() || !group.disassambled) return;
    for (std::size_t k = 0; k < _parts[i].size(); ++k) {
        Part& part = _parts[i][k];
        if (!Alive(i, k)) continue;
        // Stow has already put this part under its parent in the recorded pose, so showing it is
        // enough.
        if (part.stowed) {
            part.stowed = false;
            part.object->SetActive(true);
        } else if (part.loose) {
            PutBack(group, k, part, true);
        }
    }
    group.disassambled = false;
}

void CarDisassambleController::RemoveFlight(Part& part) {
    // Removed before the part rejoins the car, so its hull never becomes part of the car's body.
    if (part.addedBody) GetWorld().DestroyNow(*part.addedBody);
    if (part.addedCollider) GetWorld().DestroyNow(*part.addedCollider);
    part.addedBody = part.addedCollider = nullptr;
}

void CarDisassambleController::PutBack(ModelGroup& group, std::size_t index, Part& part, bool animate) {
    RemoveFlight(part);
    engine::Transform& t = part.object->GetTransform();
    engine::tween::DoKill(t);
    // The parent comes before the pose, because the recorded position and rotation are local to
    // that parent.
    t.SetParent(part.parent, true);
    part.object->SetLayer(part.layer);
    if (animate) {
        engine::tween::DoLocalRotate(t, group.localRotations[index], kReassembleSeconds);
        engine::tween::DoLocalMove(t, group.localPositions[index], kReassembleSeconds);
    } else {
        t.SetLocalPosition(group.localPositions[index]);
        t.SetLocalEulerAngles(group.localRotations[index]);
    }
    // Cleared when the flight back starts, not when it ends: from here on LooseCount leaves the
    // part out, and OnDestroyed does not destroy it separately.
    part.loose = false;
}

void CarDisassambleController::Stow(std::size_t groupIndex, std::size_t index) {
    Part& part = _parts[groupIndex][index];
    // Does nothing for a part that is already back, stowed or gone, so both the timer and
    // OnDespawned may call this for the same part.
    if (!part.loose || !Alive(groupIndex, index)) return;
    // Put back without a tween, since the part is hidden right after. A stowed part therefore
    // already sits in its recorded pose, which Reassamble and OnSpawned rely on.
    PutBack(modelGroups[groupIndex], index, part, false);
    part.object->SetActive(false);
    part.stowed = true;
}

engine::Routine CarDisassambleController::StowLater(std::size_t groupIndex, std::size_t index) {
    // The delay is read when the routine starts, so changing the field later does not move a wait
    // already under way.
    co_await engine::WaitSeconds{destroyAfterDisassembleTime};
    Stow(groupIndex, index);
}

int CarDisassambleController::LooseCount() const {
    int n = 0;
    for (std::size_t i = 0; i < _parts.size(); ++i)
        for (std::size_t k = 0; k < _parts[i].size(); ++k)
            if (_parts[i][k].loose && Alive(i, k)) ++n;
    return n;
}

// --- pool and end ----------------------------------------------------------------------------------

void CarDisassambleController::OnDespawned() {
    for (std::size_t i = 0; i < _parts.size(); ++i) {
        for (std::size_t k = 0; k < _parts[i].size(); ++k) {
            // A loose part destroyed meanwhile (its scene went) is forgotten: the next life cannot
            // tell it from a live one once the pool has renewed the handles.
            if (!Alive(i, k)) {
                _parts[i][k] = {};
                continue;
            }
            Stow(i, k);
        }
    }
}

// A reused car starts whole. The pool renewed every handle of the copy, so the groups' references to
// their parts (all back under the car) are taken again.
void CarDisassambleController::OnSpawned() {
    for (std::size_t i = 0; i < _parts.size(); ++i) {
        ModelGroup& group = modelGroups[i];
        for (std::size_t k = 0; k < _parts[i].size(); ++k) {
            Part& part = _parts[i][k];
            // Skips slots that were empty at creation and parts OnDespawned has forgotten.
            if (!part.object) continue;
            // Alive tests this Ref, so with a stale one later knock-offs would pass the part over.
            group.models[k].Reset(part.object);
            group.parentTransforms[k].Reset(part.parent ? &part.parent->Owner() : nullptr);
            // OnDespawned leaves no part loose, so this catches only one that has come off since.
            if (part.loose) PutBack(group, k, part, false);
            if (part.stowed) part.object->SetActive(true);
            part.stowed = false;
        }
        group.disassambled = false;
    }
    // Also fills the field when it was left empty and the health was found through the parents.
    if (_health) healthController.Reset(_health);
}

void CarDisassambleController::OnDestroyed() {
    // The handler captures this component and must not run once it is gone.
    _healthChanged.Disconnect();
    // Loose parts lie outside the car and would outlive it.
    for (std::size_t i = 0; i < _parts.size(); ++i)
        for (std::size_t k = 0; k < _parts[i].size(); ++k)
            if (_parts[i][k].loose && Alive(i, k)) GetWorld().Destroy(*_parts[i][k].object);
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::ModelGroup, "Vortanix.ModelGroup") {
    using R = Vortanix::ModelGroup;
    // Only the parts and the threshold are registered as fields; the poses, parents and flags are
    // filled in at run time.
    t.Field("models", &R::models).Field("disassambleHealth", &R::disassambleHealth);
}

ENGINE_TYPE(Vortanix::CarDisassambleController, "Vortanix.CarDisassambleController") {
    using C = Vortanix::CarDisassambleController;
    t.Field("force", &C::force).Field("torque", &C::torque).Field("healthController", &C::healthController);
    t.Field("destroyAfterDisassemble", &C::destroyAfterDisassemble);
    t.Field("destroyAfterDisassembleTime", &C::destroyAfterDisassembleTime).Field("modelGroups", &C::modelGroups);
}
