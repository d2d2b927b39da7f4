#include "engine/physics/joint.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {

void Joint::OnEnabled() {
    _world = &PhysicsWorld::Of(GetWorld());
    _world->AddJoint(*this);
}

void Joint::OnDisabled() {
    if (_world) _world->RemoveJoint(*this);
    _world = nullptr;
}

bool Joint::UsesBody(const Rigidbody& b) const { return _constraint && (_bodyA == &b || _bodyB == &b); }

void Joint::TakeDown() {
    if (_constraint && _world) _world->Native().removeConstraint(_constraint.get());
    _constraint.reset();
    _bodyA = _bodyB = nullptr;
    _dirty = IsActiveAndEnabled();
}

void Joint::Build() {
    TakeDown();
    Rigidbody* a = GetComponent<Rigidbody>();
    Rigidbody* b = connectedBody.Get();
    // Wait until the bodies exist (a body enabled later marks every joint to try again).
    if (!a || !a->Native() || (b && !b->Native())) return;
    _dirty = false;
    const Transform& t = GetTransform();
    const btVector3 pivotWorld = ToBt(t.TransformPoint(anchor));
    btRigidBody& ra = *a->Native();
    btTransform frameWorld(ToBt(math::FromToRotation(math::Right, t.TransformDirection(axis))), pivotWorld);
    btTransform frameA = ra.getWorldTransform().inverse() * frameWorld;
    if (type == Kind::ConeTwist) {
        std::unique_ptr<btConeTwistConstraint> c;
        if (b)
            c = std::make_unique<btConeTwistConstraint>(ra, *b->Native(), frameA,
                                                         b->Native()->getWorldTransform().inverse() * frameWorld);
        else
            c = std::make_unique<btConeTwistConstraint>(ra, frameA);
        c->setLimit(glm::radians(swingSpan1), glm::radians(swingSpan2), glm::radians(twistSpan));
        _constraint = std::move(c);
    } else if (b) {
        _constraint = std::make_unique<btPoint2PointConstraint>(ra, *b->Native(), frameA.getOrigin(),
                                                                 b->Native()->getWorldTransform().invXform(pivotWorld));
    } else {
        _constraint = std::make_unique<btPoint2PointConstraint>(ra, frameA.getOrigin());
    }
    _bodyA = a;
    _bodyB = b;
    _world->Native().addConstraint(_constraint.get(), disableCollision);
}

}  // namespace engine::physics

ENGINE_TYPE(engine::physics::Joint, "Joint") {
    using J = engine::physics::Joint;
    t.Field("jointType", &J::type);  // "type" names the component itself in scene files
    t.Field("connectedBody", &J::connectedBody);
    t.Field("anchor", &J::anchor);
    t.Field("axis", &J::axis);
    t.Field("swingSpan1", &J::swingSpan1);
    t.Field("swingSpan2", &J::swingSpan2);
    t.Field("twistSpan", &J::twistSpan);
    t.Field("disableCollision", &J::disableCollision);
}
