/*
 * Moves a set of limb bodies and joints between an animated pose and physics. Record gathers them
 * once, with their resting pose and joint links, and switches them off; Die, Throw, Revive and
 * OnSpawned then work from those lists. Throw adds to whatever velocity a limb has, so it belongs
 * after Die.
 */
#include "game/enemies/people/ragdoll_killer.h"

#include "engine/animation/animator.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"

namespace Helpers {

void RagdollKiller::OnCreated() { Record(); }

void RagdollKiller::Record() {
    // Die and Revive may run before OnCreated, so each calls this first; a second pass would list
    // every limb twice and could store a fallen pose as the resting one.
    if (_recorded) return;
    _recorded = true;
    _animator = GetComponentInParent<engine::animation::Animator>();
    for (auto* body : Owner().GetComponentsInChildren<engine::physics::Rigidbody>(true)) {
        body->isKinematic = true;
        body->SetEnabled(false);
        engine::Transform& t = body->GetTransform();
        _bones.push_back({body, t.LocalPosition(), t.LocalRotation()});
        _bodies.push_back(body);
    }
    // Joints wait for both their bodies and retry every step; while alive there are none to tie.
    for (auto* joint : Owner().GetComponentsInChildren<engine::physics::Joint>(true)) {
        _joints.push_back({joint, joint->connectedBody.Get()});
        joint->SetEnabled(false);
    }
}

void RagdollKiller::Die() {
    Record();
    _dead = true;
    // The animator stops before the limbs turn dynamic, otherwise both would drive the same
    // transforms.
    if (_animator) _animator->SetEnabled(false);
    // A body just switched on has no simulation body until the next step, so the one-step force is
    // given as the velocity it would add.
    const float step = GetWorld().GetTime().FixedDeltaTime();
    for (const Bone& bone : _bones) {
        bone.body->SetEnabled(true);
        bone.body->isKinematic = false;
        const float mass = bone.body->mass > 0 ? bone.body->mass : 1.f;
        // A force of 50 on a mass of 2 over a 0.02 s step adds 0.5 units per second.
        bone.body->SetVelocity(bone.body->Velocity() + forcePerBone / mass * step);
    }
    for (const JointLink& link : _joints) link.joint->SetEnabled(true);
}

void RagdollKiller::Throw(engine::Vec3 velocityChange) {
    for (const Bone& bone : _bones) bone.body->SetVelocity(bone.body->Velocity() + velocityChange);
}

void RagdollKiller::Revive() {
    Record();
    _dead = false;
    // Reverse order of Die: joints let go before their bodies are switched off and moved back.
    for (const JointLink& link : _joints) link.joint->SetEnabled(false);
    for (const Bone& bone : _bones) {
        bone.body->SetVelocity(engine::Vec3(0));
        bone.body->SetAngularVelocity(engine::Vec3(0));
        bone.body->isKinematic = true;
        bone.body->SetEnabled(false);
        bone.body->GetTransform().SetLocalPosition(bone.localPosition);
        bone.body->GetTransform().SetLocalRotation(bone.localRotation);
    }
    if (_animator) _animator->SetEnabled(true);
}

void RagdollKiller::OnSpawned() {
    // Before Record has run the list is empty and this does nothing.
    for (const JointLink& link : _joints) link.joint->connectedBody.Reset(link.connected);
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::RagdollKiller, "Helpers.RagdollKiller") { t.Field("forcePerBone", &Helpers::RagdollKiller::forcePerBone); }
