#include "game/vehicle/car_joystick_binder.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/core/action_manager.h"

void CarJoystickBinder::OnFirstFrame() {
    _joystickController = JoystickController::Instance();
    _carController = GetComponent<engine::vehicle::VehicleController>();
    if (auto* actions = Managers::ActionManager::Instance())
        _gameStarted = actions->OnGameStarted.Connect([this] { BindInput(); });
}

void CarJoystickBinder::OnDestroyed() {
    UnbindInput();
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

void CarJoystickBinder::UnbindInput() {
    if (!_isInputBinded) return;
    _update.Disconnect();
    _end.Disconnect();
    _start.Disconnect();
    _isInputBinded = false;
}

void CarJoystickBinder::Destroy() { GetWorld().DestroyNow(*this); }

void CarJoystickBinder::HandleJoystickUpdate(const JoystickController::JoystickData& data) {
    if (!_carController) _carController = GetComponent<engine::vehicle::VehicleController>();
    if (!_carController) return;
    engine::Vec3 direction(data.NormalizedDeltaFromStart.x, 0, data.NormalizedDeltaFromStart.y);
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
    t.Operation("BindInput", &B::BindInput).Operation("UnbindInput", &B::UnbindInput);
}
