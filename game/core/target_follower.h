#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "game/core/update_method.h"

namespace Helpers {

/// Keeps its object with another: copies the target's position (chosen axes, optionally keeping the
/// distance found at creation, optionally part-way per update) and its rotation.
class TargetFollower : public engine::Component {
public:
    engine::Ref<engine::SceneObject> target;
    bool followPosition = false;
    bool preserveOffset = false;
    bool followPositionWithLerp = false;
    bool followPosX = true;
    bool followPosY = true;
    bool followPosZ = true;
    /// Own position - target position, taken at creation.
    engine::Vec3 followPositionOffset{0};
    float followPositionLerpSpeed = 0;  ///< fraction per second of the remaining distance
    bool followRotation = false;
    bool followRotationWithLerp = false;
    float followRotationLerpSpeed = 0;  ///< fraction per second of the remaining turn
    Core::Enums::UpdateMethod updateMethod = Core::Enums::UpdateMethod::EveryFrame;

    engine::SceneObject* Aim() const { return target.Get(); }

    /// One follow step of `dt` seconds; nothing without a target.
    void Follow(float dt);

    void OnCreated() override;
    void OnFrame() override;
    void OnAfterFrame() override;
    void OnPhysicsStep() override;
};

}  // namespace Helpers
