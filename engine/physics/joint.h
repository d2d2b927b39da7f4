#pragma once
#include <memory>

#include <btBulletDynamicsCommon.h>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine::physics {

class PhysicsWorld;
class Rigidbody;

/// Ties the body on this object to `connectedBody` (or to a fixed point in the world when empty), as
/// ragdoll limbs are tied: a ball joint, or a ball joint whose swing and twist are limited.
/// The constraint is made at the next step once both bodies exist, and made again whenever one of
/// them is rebuilt.
class Joint : public Component {
public:
    enum class Kind { PointToPoint = 0, ConeTwist = 1 };

    Kind type = Kind::PointToPoint;
    Ref<Rigidbody> connectedBody;
    /// The joint's point in this object's local space.
    Vec3 anchor{0};
    /// Twist axis in this object's local space (ConeTwist).
    Vec3 axis{1, 0, 0};
    /// Degrees each side (ConeTwist).
    float swingSpan1 = 45;
    float swingSpan2 = 45;
    float twistSpan = 30;
    /// The two bodies do not collide with each other.
    bool disableCollision = true;

    /// Whether the Bullet constraint exists right now.
    bool IsBuilt() const { return _constraint != nullptr; }

    void OnEnabled() override;
    void OnDisabled() override;

    // --- internal, for the physics world ---------------------------------------------------------
    bool UsesBody(const Rigidbody& b) const;
    void Build();
    void TakeDown();

private:
    friend class PhysicsWorld;
    std::unique_ptr<btTypedConstraint> _constraint;
    PhysicsWorld* _world = nullptr;
    Rigidbody* _bodyA = nullptr;
    Rigidbody* _bodyB = nullptr;
    bool _dirty = false;
};

}  // namespace engine::physics
