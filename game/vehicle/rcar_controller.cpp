#include "game/vehicle/rcar_controller.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/vehicle/weapon_controller.h"

namespace {
/// "a/b/c": the object's name with those of its parents below `root` (two weapons may share a name).
std::string PathUnder(const engine::SceneObject& object, const engine::SceneObject& root) {
    std::string path = object.Name();
    for (const engine::Transform* t = object.GetTransform().Parent(); t && &t->Owner() != &root; t = t->Parent())
        path = t->Owner().Name() + "/" + path;
    return path;
}
}  // namespace

void RCarController::Initialize() {
    if (_initialized) return;
    for (WeaponController* weapon : Owner().GetComponentsInChildren<WeaponController>(true)) {
        if (auto [kept, added] = WeaponControllers.emplace(weapon->weaponType, weapon); !added) {
            // The table holds one weapon per type: the rig could never switch the second one, so it
            // is switched off rather than left firing on its own.
            const std::string first = PathUnder(kept->second->Owner(), Owner());
            engine::Log::Warning(fmt::format("Car {} carries two weapons of type {}: {} and {}; only {} is used",
                                             Owner().Name(), static_cast<int>(weapon->weaponType), first,
                                             PathUnder(weapon->Owner(), Owner()), first));
            weapon->SetWeaponActive(false);
            continue;
        }
        bool initial = std::find(initialGuns.begin(), initialGuns.end(), weapon->weaponType) != initialGuns.end();
        ActivateWeapon(weapon->weaponType, initial);
    }
    _carController = GetComponent<engine::vehicle::VehicleController>();
    _initialized = true;
}

void RCarController::OnFirstFrame() {
    _carBody = GetComponent<engine::physics::Rigidbody>();
    if (_carBody) _carBody->SetCenterOfMass(_carBody->CenterOfMass() + centerOfMassOffset);
}

void RCarController::ActivateWeapon(Vortanix::WeaponType weaponType, bool activate) {
    auto it = WeaponControllers.find(weaponType);
    if (it == WeaponControllers.end()) return;
    it->second->SetWeaponActive(activate);
    if (activate) {
        activeGuns.push_back(weaponType);
    } else if (auto found = std::find(activeGuns.begin(), activeGuns.end(), weaponType); found != activeGuns.end()) {
        activeGuns.erase(found);
    }
}

bool RCarController::IsGunActive(Vortanix::WeaponType weaponType) const {
    return std::find(activeGuns.begin(), activeGuns.end(), weaponType) != activeGuns.end();
}

void RCarController::SetAllTurrets(bool activate) {
    for (auto& [type, weapon] : WeaponControllers) weapon->SetWeaponActive(activate);
}

void RCarController::SetTurrets(const std::vector<Vortanix::WeaponType>& turretIndices) {
    for (Vortanix::WeaponType type : turretIndices) ActivateWeapon(type, true);
}

void RCarController::PauseAllWeapons() {
    for (WeaponController* weapon : Owner().GetComponentsInChildren<WeaponController>(false)) {
        weapon->Owner().SetActive(false);
        _paused.push_back(weapon);
    }
}

void RCarController::ResumeAllWeapons() {
    for (WeaponController* weapon : _paused)
        if (IsGunActive(weapon->weaponType)) weapon->Owner().SetActive(true);
    _paused.clear();
}

engine::Vec3 RCarController::GetVelocity() const {
    auto* body = _carBody ? _carBody : GetComponent<engine::physics::Rigidbody>();
    return body ? body->Velocity() : engine::Vec3(0);
}

void RCarController::AddArtificialVelocity(engine::Vec3 force) {
    auto* body = _carBody ? _carBody : GetComponent<engine::physics::Rigidbody>();
    if (body) body->SetVelocity(body->Velocity() + force);
}

void RCarController::MakeCarGhost() {
    if (auto* body = _carBody ? _carBody : GetComponent<engine::physics::Rigidbody>()) {
        body->drag = deadDrag;
        body->angularDrag = deadAngularDrag;
    }
    StartRoutine(BecomeGhost(becomeGhostAfterDieDelay));
}

engine::Routine RCarController::BecomeGhost(float delay) {
    if (delay <= 0) co_return;
    co_await engine::WaitSeconds{delay};
    int ghost = engine::Layers::NameToLayer("CarGhost");
    if (ghost < 0) co_return;
    for (auto* collider : Owner().GetComponentsInChildren<engine::physics::Collider>(false))
        if (collider->IsActiveAndEnabled()) collider->Owner().SetLayer(ghost);
}

void RCarController::DisableCarForTime(float time) {
    if (!_carController) return;
    _carController->SetEnabled(false);
    StartRoutine(EnableCarAfter(time));
}

engine::Routine RCarController::EnableCarAfter(float time) {
    co_await engine::WaitSeconds{time};
    if (_carController) _carController->SetEnabled(true);
}

void RCarController::OnPhysicsStep() {
    if (!_carController) return;
    for (const engine::vehicle::Wheel& wheel : _carController->Wheels())
        if (wheel.grounded && wheel.slip > wheel.particleSlipThreshold)
            OnWheelSlip.Raise({wheel.contactPoint.x, 0, wheel.contactPoint.z});
}

ENGINE_TYPE(RCarController, "RCarController") {
    t.Field("centerOfMassOffset", &RCarController::centerOfMassOffset);
    t.Field("initialGuns", &RCarController::initialGuns);
    t.Field("becomeGhostAfterDieDelay", &RCarController::becomeGhostAfterDieDelay);
    t.Field("deadDrag", &RCarController::deadDrag).Field("deadAngularDrag", &RCarController::deadAngularDrag);
    t.Event("OnWheelSlip", &RCarController::OnWheelSlip);
    t.Operation("MakeCarGhost", &RCarController::MakeCarGhost).Operation("PauseAllWeapons", &RCarController::PauseAllWeapons);
    t.Operation("ResumeAllWeapons", &RCarController::ResumeAllWeapons);
}
