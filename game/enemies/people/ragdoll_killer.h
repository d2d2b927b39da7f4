#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/pool/ipoolable.h"

namespace engine::animation {
class Animator;
}
namespace engine::physics {
class Joint;
class Rigidbody;
}

namespace Helpers {

/// Switches a character's ragdoll on and off: the rigid bodies of the limbs on this object and its
/// children. While the character is alive the limb bodies are kinematic and kept out of the simulation
/// (their bodies and joints are disabled, so a crowd of living people costs the physics nothing); Die hands
/// them to physics with a pop upward, Revive puts every limb back where it was recorded.
class RagdollKiller : public engine::Component, public engine::pool::IPoolable {
public:
    /// Force added to every limb for one physics step at death (pops the limbs upward).
    engine::Vec3 forcePerBone{0, 50, 0};

    void Die();
    void Revive();
    bool IsDead() const { return _dead; }
    /// Adds a velocity change to every limb (a ragdoll thrown by a car).
    void Throw(engine::Vec3 velocityChange);
    const std::vector<engine::physics::Rigidbody*>& Bodies() const { return _bodies; }

    void OnCreated() override;
    void OnSpawned() override;

private:
    struct Bone {
        engine::physics::Rigidbody* body = nullptr;
        engine::Vec3 localPosition{0};
        engine::Quat localRotation{1, 0, 0, 0};
    };
    struct JointLink {
        engine::physics::Joint* joint = nullptr;
        engine::physics::Rigidbody* connected = nullptr;
    };
    void Record();

    std::vector<Bone> _bones;
    std::vector<engine::physics::Rigidbody*> _bodies;
    /// The pool renews every handle of a reused copy, joints' links to their limbs included; they are
    /// put back from these.
    std::vector<JointLink> _joints;
    engine::animation::Animator* _animator = nullptr;
    bool _recorded = false;
    bool _dead = false;
};

}  // namespace Helpers
