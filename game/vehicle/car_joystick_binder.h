#pragma once
#include "engine/core/component.h"
#include <string>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "game/core/istats.h"
#include "game/vehicle/joystick_controller.h"

namespace engine::vehicle {
class VehicleController;
}
namespace engine::physics {
struct Collision;
}

/// On the player's car: turns each joystick reading into steering, throttle and brake for the car.
///
/// A car pressed nose-first against an obstacle (a collider tagged `blockingTag`) with little forward
/// speed cannot turn toward a stick that points away from it: with `reverseWhenBlocked` it backs out
/// instead, steering so that its nose swings toward the stick, until the stick is within
/// `reverseMinAngle` of its heading (or `maxReverseTime` has passed, or it backs into something).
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
    bool reverseWhenBlocked = false;
    std::string blockingTag = "Obstacle";
    /// Forward speed (units per second) at or below which a car pressed against an obstacle is blocked.
    float blockedMaxSpeed = 2;
    /// How squarely the obstacle must be ahead: minus the dot product of the car's flat heading and
    /// the contact normal, at least this (0..1).
    float blockedMinFacing = 0.3f;
    /// Degrees between the stick and the heading at or above which a blocked car backs out.
    float reverseMinAngle = 100;
    float maxReverseTime = 2;

    void BindInput();
    /// Stops answering the joystick, and leaves the car with no throttle and straight wheels.
    void UnbindInput();
    /// Removes the binder from its object.
    void Destroy();
    bool IsBreaking() const { return _isBreaking; }
    bool IsReversing() const { return _isReversing; }
    bool IsInputBinded() const { return _isInputBinded; }
    std::string GetStats() override;

    void OnFirstFrame() override;
    void OnDestroyed() override;
    void OnPhysicsStep() override;
    void OnCollisionEnter(const engine::physics::Collision& collision) override;
    void OnCollisionStay(const engine::physics::Collision& collision) override;

    // Joystick handlers, public so tests can feed readings directly.
    void HandleJoystickUpdate(const JoystickController::JoystickData& data);
    void HandleJoystickEnd(const JoystickController::JoystickData& data);

private:
    /// Whether to back out toward `stick` (flat, unit) now; keeps `_isReversing` up to date.
    bool UpdateReversing(engine::Vec3 stick, engine::Vec3 forward);
    /// Pressed against an obstacle ahead (contact normal `normal`), with little forward speed.
    bool IsBlockedAhead(engine::Vec3 forward, engine::Vec3 normal) const;
    void NoteContact(const engine::physics::Collision& collision);
    void DisconnectJoystick();

    JoystickController* _joystickController = nullptr;
    engine::vehicle::VehicleController* _carController = nullptr;
    bool _isBreaking = false;
    bool _isInputBinded = false;
    bool _isReversing = false;
    double _reverseStart = 0;
    float _reverseSide = 1;  // +1 swings the nose right, -1 left
    // Obstacle contact normals (flat, summed): those of the step under way, and of the last whole step.
    engine::Vec3 _contactNormalsNow{0};
    engine::Vec3 _contactNormals{0};
    engine::Connection _update, _end, _start, _gameStarted;
};
