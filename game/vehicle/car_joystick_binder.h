#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/core/istats.h"
#include "game/vehicle/joystick_controller.h"

namespace engine::vehicle {
class VehicleController;
}

/// On the player's car: turns each joystick reading into steering, throttle and brake for the car.
class CarJoystickBinder : public engine::Component, public Core::Interfaces::IStats {
public:
    bool resetWheelOnRelease = true;
    bool resetAcceleratorOnRelease = true;
    bool breakOnMinimumSpeed = false;
    float breakMinSpeedThreshold = 0;
    bool breakOnMaxSlip = false;
    float breakMaxSlipThreshold = 0;
    bool breakOnJoystickAngleDif = false;
    float breakAngleThreshold = 120;
    bool breakOnInputEnd = false;

    void BindInput();
    void UnbindInput();
    /// Removes the binder from its object.
    void Destroy();
    bool IsBreaking() const { return _isBreaking; }
    bool IsInputBinded() const { return _isInputBinded; }
    std::string GetStats() override;

    void OnFirstFrame() override;
    void OnDestroyed() override;

    // Joystick handlers, public so tests can feed readings directly.
    void HandleJoystickUpdate(const JoystickController::JoystickData& data);
    void HandleJoystickEnd(const JoystickController::JoystickData& data);

private:
    JoystickController* _joystickController = nullptr;
    engine::vehicle::VehicleController* _carController = nullptr;
    bool _isBreaking = false;
    bool _isInputBinded = false;
    engine::Connection _update, _end, _start, _gameStarted;
};
