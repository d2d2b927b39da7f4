#include "game/core/target_follower.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace Helpers {

using Core::Enums::UpdateMethod;

void TargetFollower::OnCreated() {
    if (engine::SceneObject* aim = target.Get())
        followPositionOffset = GetTransform().Position() - aim->GetTransform().Position();
}

void TargetFollower::OnFrame() {
    if (updateMethod == UpdateMethod::EveryFrame) Follow(GetWorld().GetTime().DeltaTime());
}

void TargetFollower::OnAfterFrame() {
    if (updateMethod == UpdateMethod::AfterEveryFrame) Follow(GetWorld().GetTime().DeltaTime());
}

void TargetFollower::OnPhysicsStep() {
    if (updateMethod == UpdateMethod::EveryPhysicsStep) Follow(GetWorld().GetTime().FixedDeltaTime());
}

void TargetFollower::Follow(float dt) {
    engine::SceneObject* aim = target.Get();
    if (!aim) return;
    engine::Transform& own = GetTransform();
    const engine::Transform& to = aim->GetTransform();
    if (followPosition) {
        const engine::Vec3 current = own.Position();
        const engine::Vec3 goal = to.Position();
        const bool axes[3] = {followPosX, followPosY, followPosZ};
        engine::Vec3 point;
        for (int i = 0; i < 3; ++i) {
            point[i] = axes[i] ? goal[i] : current[i];
            if (axes[i] && preserveOffset) point[i] += followPositionOffset[i];
        }
        if (followPositionWithLerp)
            point = glm::mix(current, point, engine::math::Clamp01(followPositionLerpSpeed * dt));
        own.SetPosition(point);
    }
    if (followRotation) {
        engine::Quat goal = to.Rotation();
        if (followRotationWithLerp) {
            const engine::Quat from = own.Rotation();
            // Component-wise, then normalised; the shorter way round.
            if (glm::dot(from, goal) < 0) goal = -goal;
            const float k = engine::math::Clamp01(followRotationLerpSpeed * dt);
            goal = glm::normalize(from * (1 - k) + goal * k);
        }
        own.SetRotation(goal);
    }
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::TargetFollower, "Helpers.TargetFollower") {
    using F = Helpers::TargetFollower;
    t.Field("target", &F::target).Field("followPosition", &F::followPosition);
    t.Field("preserveOffset", &F::preserveOffset).Field("followPositionWithLerp", &F::followPositionWithLerp);
    t.Field("followPosX", &F::followPosX).Field("followPosY", &F::followPosY).Field("followPosZ", &F::followPosZ);
    t.Field("followPositionLerpSpeed", &F::followPositionLerpSpeed).Field("followRotation", &F::followRotation);
    t.Field("followRotationWithLerp", &F::followRotationWithLerp);
    t.Field("followRotationLerpSpeed", &F::followRotationLerpSpeed).Field("updateMethod", &F::updateMethod);
}
