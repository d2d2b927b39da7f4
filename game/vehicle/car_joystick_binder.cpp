#include "game/vehicle/car_joystick_binder.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/core/action_manager.h"

void CarJoystickBinder::OnFirstFrame() {
    _joystickController = JoystickController::Instance();
    _carController = GetComponent<engine::vehicle::VehicleController>();
    if (auto* actions = Managers::ActionManager::Instance())
        _gameStarted = actions->OnGameStarted.Connect([this] { BindInput(); });
}

void CarJoystickBinder::OnDestroyed() {
    // The car's parts may be gone already: only the subscriptions are undone.
    DisconnectJoystick();
    _gameStarted.Disconnect();
}

void CarJoystickBinder::BindInput() {
    if (_isInputBinded) return;
    if (!_joystickController) _joystickController = JoystickController::Instance();
    if (!_joystickController) return;
    _update = _joystickController->OnJoystickUpdate.Connect([this](const auto& d) { HandleJoystickUpdate(d); });
    _end = _joystickController->OnJoystickEnd.Connect([this](const auto& d) { HandleJoystickEnd(d); });
    _start = _joystickController->OnJoystickStart.Connect([](const auto&) {});
    _isInputBinded = true;
}

void CarJoystickBinder::DisconnectJoystick() {
    _update.Disconnect();
    _end.Disconnect();
    _start.Disconnect();
    _isInputBinded = false;
}

void CarJoystickBinder::UnbindInput() {
    if (!_isInputBinded) return;
    DisconnectJoystick();
    // No more readings will come: the last one must not keep the car driving or turning.
    _isReversing = false;
    if (!_carController) return;
    _carController->SetSteerAxis(0);
    _carController->CurrentAcceleration = 0;
}

void CarJoystickBinder::Destroy() { GetWorld().DestroyNow(*this); }

void CarJoystickBinder::OnPhysicsStep() {
    // Contacts of a step arrive after it; the one before this step is complete now.
    _contactNormals = _contactNormalsNow;
    _contactNormalsNow = engine::Vec3(0);
    // A steering wheel standing on an obstacle has climbed it: the obstacle is ahead.
    if (!_carController) return;
    for (const auto& w : _carController->Wheels())
        if (w.steer && w.grounded && w.groundCollider && w.groundCollider->Owner().Tag() == blockingTag) {
            engine::Vec3 back = -GetTransform().Forward();
            _contactNormals += engine::math::NormalizeOrZero(engine::Vec3(back.x, 0, back.z));
        }
}

void CarJoystickBinder::OnCollisionEnter(const engine::physics::Collision& collision) { NoteContact(collision); }
void CarJoystickBinder::OnCollisionStay(const engine::physics::Collision& collision) { NoteContact(collision); }

void CarJoystickBinder::NoteContact(const engine::physics::Collision& collision) {
    if (!collision.collider || collision.collider->Owner().Tag() != blockingTag) return;
    for (const auto& p : collision.contacts) _contactNormalsNow += engine::Vec3(p.normal.x, 0, p.normal.z);
}

namespace {
// Within this many degrees of straight behind, the angle's sign is noise: the turn keeps its side.
constexpr float kStraightBehind = 170;
}

bool CarJoystickBinder::IsBlockedAhead(engine::Vec3 forward, engine::Vec3 normal) const {
    auto* body = GetComponent<engine::physics::Rigidbody>();
    const float forwardSpeed = body ? glm::dot(body->Velocity(), GetTransform().Forward()) : 0.f;
    return -glm::dot(forward, normal) >= blockedMinFacing && forwardSpeed <= blockedMaxSpeed;
}

bool CarJoystickBinder::UpdateReversing(engine::Vec3 stick, engine::Vec3 forward) {
    if (!reverseWhenBlocked || glm::length(stick) < 1e-4f || glm::length(forward) < 1e-4f) {
        _isReversing = false;
        return false;
    }
    const float angle = engine::math::SignedAngle(forward, stick, engine::math::Up);
    const float side = angle >= 0 ? 1.f : -1.f;
    const bool turnedEnough = std::abs(angle) < reverseMinAngle;
    const engine::Vec3 normal = engine::math::NormalizeOrZero(_contactNormals);
    const double now = GetWorld().GetTime().GameTimeExact();
    if (_isReversing) {
        const bool backedIntoSomething = glm::dot(forward, normal) > blockedMinFacing;
        if (turnedEnough || backedIntoSomething || now - _reverseStart > maxReverseTime) _isReversing = false;
        else if (std::abs(angle) < kStraightBehind) _reverseSide = side;
    } else if (!turnedEnough && glm::dot(stick, normal) > 0 && IsBlockedAhead(forward, normal)) {
        _isReversing = true;
        _reverseStart = now;
        _reverseSide = side;
    }
    return _isReversing;
}

void CarJoystickBinder::HandleJoystickUpdate(const JoystickController::JoystickData& data) {
    if (!_carController) _carController = GetComponent<engine::vehicle::VehicleController>();
    if (!_carController) return;
    engine::Vec3 direction(data.NormalizedDeltaFromStart.x, 0, data.NormalizedDeltaFromStart.y);
    engine::Vec3 heading = GetTransform().Forward();
    heading.y = 0;
    if (UpdateReversing(engine::math::NormalizeOrZero(direction), engine::math::NormalizeOrZero(heading))) {
        // Backing up, the nose swings against the wheels: steer away from the side it should turn to.
        _carController->SetSteerAxis(-_reverseSide * engine::math::Clamp01(data.NormalizedMagnitude));
        _carController->CurrentAcceleration = -data.NormalizedMagnitude;
        _isBreaking = false;
        _carController->SetBreak(false);
        return;
    }
    _carController->SetSteerWithDirection(direction);
    _carController->CurrentAcceleration = data.NormalizedMagnitude;

    bool angleCondition = false;
    if (breakOnJoystickAngleDif) {
        engine::Vec3 forward = GetTransform().Forward();
        double lengths = static_cast<double>(glm::length(direction)) * glm::length(forward);
        double angle = 0;
        if (lengths >= 1e-15)
            angle = std::acos(std::clamp(glm::dot(direction, forward) / lengths, -1.0, 1.0)) * 57.29578;
        angleCondition = angle >= breakAngleThreshold;
    }
    bool slipCondition = breakOnMaxSlip && _carController->CurrentMaxSlip() >= breakMaxSlipThreshold;
    bool speedAllows = !breakOnMinimumSpeed || _carController->CurrentSpeed() >= breakMinSpeedThreshold;
    _isBreaking = (angleCondition || slipCondition) && speedAllows;
    _carController->SetBreak(_isBreaking);
}

void CarJoystickBinder::HandleJoystickEnd(const JoystickController::JoystickData&) {
    _isReversing = false;
    if (!_carController) return;
    if (resetWheelOnRelease) _carController->SetSteerAxis(0);
    if (resetAcceleratorOnRelease) _carController->CurrentAcceleration = 0;
    if (breakOnInputEnd) {
        _carController->SetBreak(true);
        _isBreaking = true;
    }
}

std::string CarJoystickBinder::GetStats() { return std::string("Break: ") + (_isBreaking ? "True" : "False"); }

ENGINE_TYPE(CarJoystickBinder, "CarJoystickBinder") {
    using B = CarJoystickBinder;
    t.Field("resetWheelOnRelease", &B::resetWheelOnRelease).Field("resetAcceleratorOnRelease", &B::resetAcceleratorOnRelease);
    t.Field("breakOnMinimumSpeed", &B::breakOnMinimumSpeed).Field("breakMinSpeedThreshold", &B::breakMinSpeedThreshold);
    t.Field("breakOnMaxSlip", &B::breakOnMaxSlip).Field("breakMaxSlipThreshold", &B::breakMaxSlipThreshold);
    t.Field("breakOnJoystickAngleDif", &B::breakOnJoystickAngleDif).Field("breakAngleThreshold", &B::breakAngleThreshold);
    t.Field("breakOnInputEnd", &B::breakOnInputEnd);
    t.Field("reverseWhenBlocked", &B::reverseWhenBlocked).Field("blockingTag", &B::blockingTag);
    t.Field("blockedMaxSpeed", &B::blockedMaxSpeed).Field("blockedMinFacing", &B::blockedMinFacing);
    t.Field("reverseMinAngle", &B::reverseMinAngle).Field("maxReverseTime", &B::maxReverseTime);
    t.Operation("BindInput", &B::BindInput).Operation("UnbindInput", &B::UnbindInput);
}
