#pragma once
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/vehicle/wheel.h"

class btRaycastVehicle;

namespace engine::physics {
class Rigidbody;
}

namespace engine::vehicle {

class VehicleRaycaster;

/// The car: drives the Rigidbody on its object with four (or more) ray-cast wheels, tuned for an
/// arcade feel: it turns briskly, slides a little and stays on its wheels on flat ground (low centre
/// of mass, little roll, a righting torque and a cap on sideways sliding).
///
/// Controls are read at every physics step. Disabled, the car neither drives nor steers, but its
/// wheels still carry it. Non-finite controls are refused (one warning, the last good value kept), so
/// the physics world never takes a NaN from the car.
class VehicleController : public Component {
public:
    VehicleController();
    ~VehicleController() override;

    // --- controls -------------------------------------------------------------------------------
    /// Throttle -1..1, written directly (clamped when read): positive drives forward up to maxSpeed,
    /// negative backward up to maxReverseSpeed.
    float CurrentAcceleration = 0;
    /// Steers toward a world direction (its height is ignored); the vector's length (0..1) is how
    /// hard. A zero vector straightens the wheels.
    void SetSteerWithDirection(Vec3 direction);
    /// Steering axis -1 (full left) .. 1 (full right); 0 is straight.
    void SetSteerAxis(float axis);
    float SteerAxis() const { return _targetSteer; }
    void SetBreak(bool on) { _brake = on; }
    bool IsBreaking() const { return _brake; }
    void SetHandBrake(bool on) { _handBrake = on; }
    bool HandBrake() const { return _handBrake; }

    // --- state ----------------------------------------------------------------------------------
    /// Length of the body's velocity, world units per second: as it moved in the last step (so a car
    /// resting on its springs reads still), or as gameplay set it since.
    float CurrentSpeed() const;
    /// Largest slip of the grounded wheels after the last step (m/s).
    float CurrentMaxSlip() const;
    const std::vector<Wheel>& Wheels() const { return wheels; }
    bool AnyWheelGrounded() const;

    // --- tuning (scene fields) ---------------------------------------------------------------------
    /// Wheels; when empty, four are laid out from wheelBase, trackWidth and wheelHeight (front pair
    /// steers, rear pair drives and takes the hand brake).
    std::vector<Wheel> wheels;
    float wheelBase = 2.6f;
    float trackWidth = 1.6f;
    float wheelHeight = -0.1f;
    float wheelRadius = 0.35f;
    float suspensionRestLength = 0.35f;
    /// Spring rate per unit of car mass (1/s²).
    float suspensionStiffness = 30;
    float suspensionCompression = 2.4f;
    float suspensionDamping = 4.4f;
    /// Tyre grip (friction coefficient of the wheel on the ground).
    float frictionSlip = 1.6f;
    /// 0 rolls the body not at all under sideways forces, 1 fully.
    float rollInfluence = 0.05f;
    /// Centre of mass given to the body when the car is set up (local space; low keeps it upright).
    Vec3 centerOfMass{0, -0.45f, 0};
    float maxSteerAngle = 35;    ///< degrees
    float steerSpeed = 5;        ///< steering axis per second
    float highSpeedSteerFactor = 0.6f;  ///< share of the steering angle left at maxSpeed
    float engineForce = 6000;    ///< newtons at full throttle, shared by the driving wheels
    float maxSpeed = 22;         ///< units per second; no drive above it
    float maxReverseSpeed = 6;   ///< units per second backward; no reverse drive above it
    float brakeForce = 12000;    ///< newtons, shared by all wheels
    float handBrakeForce = 8000; ///< newtons, shared by the hand-brake wheels
    float handBrakeGrip = 0.5f;  ///< grip factor of the hand-brake wheels while it is pulled
    float rollingResistance = 300;  ///< newtons, shared by all wheels, slowing a coasting car
    /// Sideways sliding above this speed (m/s) is damped at sideSlipDamping per second.
    float maxSideSlip = 2.5f;
    float sideSlipDamping = 6;
    /// Righting angular acceleration per radian of tilt (rad/s²).
    float uprightStrength = 25;
    /// Layers the wheels stand on.
    std::uint32_t groundLayerMask = 0xFFFFFFFFu;
    /// Physics steps between two searches of the whole world by a wheel standing on a static collider;
    /// in between it tests that collider alone (much cheaper; new ground under it is found within this
    /// many steps). 1 searches every step. [Limits: >= 1]
    int wheelRaySearchInterval = 1;

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    bool EnsureBuilt();
    void TearDown();
    void BeforeStep();
    void AfterStep();
    void ApplyControls(float dt);
    void Stabilise(float dt);
    void LayOutDefaultWheels();
    /// Passes `finite` on; refused (non-finite) values warn once until every control is good again.
    bool AcceptInput(bool finite, unsigned control, const char* what);

    Ref<physics::Rigidbody> _body;
    std::unique_ptr<VehicleRaycaster> _raycaster;
    class Chassis;
    std::unique_ptr<btRaycastVehicle> _vehicle;
    int _bodyGeneration = -1;
    Vec3 _builtCom{0};
    float _targetSteer = 0;
    float _steer = 0;
    float _throttle = 0;  // the last finite CurrentAcceleration
    unsigned _refusing = 0;  // bits of the controls whose last value was refused
    Vec3 _movedVelocity{0};      // the body's velocity as the world moved it in the last step
    Vec3 _velocityAfterStep{0};  // ...and as the step left it
    bool _brake = false;
    bool _handBrake = false;
    ScopedConnection _before, _after, _bodyRemoving;
};

}  // namespace engine::vehicle
