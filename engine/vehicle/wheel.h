#pragma once
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine::physics {
class Collider;
}

namespace engine::vehicle {

/// One ray-cast wheel of a VehicleController: its set-up (scene fields) and what it found at the last
/// physics step.
struct Wheel {
    // --- set-up ---------------------------------------------------------------------------------
    /// Top of the suspension in the car's local space; the ray goes down from here.
    Vec3 localPosition{0};
    bool steer = false;
    bool drive = false;
    /// Braked (and loosened) by the hand brake.
    bool handBrake = false;
    /// Slip (m/s) above which wheel effects emit at this wheel.
    float particleSlipThreshold = 1.5f;

    // --- state after the last step ----------------------------------------------------------------
    bool grounded = false;
    /// Sliding speed at the contact in m/s: the larger of the sideways speed and the locked or
    /// spinning part of the forward speed. 0 in the air.
    float slip = 0;
    float sidewaysSlip = 0;
    float forwardSlip = 0;
    Vec3 contactPoint{0};
    Vec3 contactNormal{0, 1, 0};
    /// What the wheel stands on, and that collider's layer (-1 in the air).
    Ref<physics::Collider> groundCollider;
    int groundLayer = -1;
    /// Current steering angle in degrees (positive turns toward the car's right).
    float steerAngle = 0;
};

}  // namespace engine::vehicle
