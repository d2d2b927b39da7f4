#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::physics {
class Rigidbody;
}

namespace Vortanix {

/// A volume that kills the people who enter it: placed where a person could fall out of the world, and
/// around the player's car, which runs people over. A volume carried by a moving body (the car) kills
/// only when that body moves at `minKillSpeed` or faster, and then gives the car a bump and throws the
/// ragdoll forward; slower, it pushes the person aside (again whenever the person has settled while
/// still inside, so a crowd never leans on a parked car). A volume without a body always kills.
class HumanKillerTrigger : public engine::Component {
public:
    /// Speed of the carrying body (units per second) from which a person is killed rather than pushed.
    float minKillSpeed = 0;
    /// Share of the carrying body's velocity given to the thrown ragdoll, and the extra upward speed.
    float throwSpeedFactor = 0.8f;
    float throwUpSpeed = 3;
    /// Share of its speed the carrying body loses per person killed (the bump).
    float bumpSpeedLoss = 0.04f;
    /// Impulse strength of the push given below `minKillSpeed`.
    float pushForce = 6;

    void OnCreated() override;
    void OnTriggerEnter(engine::physics::Collider& other) override { Touch(other, true); }
    /// A person still inside is pushed again once it has settled, or run over once the car speeds up.
    void OnTriggerStay(engine::physics::Collider& other) override { Touch(other, false); }

private:
    void Touch(engine::physics::Collider& other, bool entering);
    engine::physics::Rigidbody* _body = nullptr;
};

}  // namespace Vortanix
