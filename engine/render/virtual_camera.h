#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace engine::render {

/// Where a virtual camera puts the real camera this frame.
struct CameraState {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60;
    /// The point looked at (look-at target plus tracked offset), when there is a look-at target.
    bool hasAim = false;
    Vec3 aim{0};
};

/// How a virtual camera's body follows its target.
enum class FollowBinding {
    World = 0,        ///< followOffset is in world axes (a top-down camera that never turns)
    TargetLocal = 1,  ///< followOffset is in the target's frame (turns with it)
    TargetYaw = 2,    ///< in the target's frame, turning only about the world up axis
};

/// The follow-offset body of a virtual camera: its position is the follow target's plus `followOffset`.
struct FollowBody {
    Vec3 followOffset{0, 10, -10};
    FollowBinding binding = FollowBinding::World;
};

/// The look-at composition: the camera turns to the look-at target's position plus
/// `trackedObjectOffset` (world axes).
struct LookAtComposer {
    Vec3 trackedObjectOffset{0};
};

class VirtualCamera;

/// The world's active virtual cameras, so the brain need not search the scene every frame.
/// One per world: World::Service<VirtualCameraList>().
struct VirtualCameraList {
    explicit VirtualCameraList(World&) {}
    std::vector<Ref<VirtualCamera>> active;
};

/// A camera placement the CameraBrain on the main camera may follow: the live virtual camera is the
/// active one of highest priority, the most recently activated or re-prioritised among equals.
/// Without a follow target the body stays at its own object's position; without a look-at target
/// the rotation is its own object's. Each frame the brain moves this object to the computed state.
class VirtualCamera : public Component {
public:
    int priority = 10;
    Ref<SceneObject> follow;
    Ref<SceneObject> lookAt;
    float fieldOfView = 60;  ///< the lens, vertical degrees
    FollowBody body;
    LookAtComposer composer;

    int Priority() const { return priority; }
    /// Changing the priority counts as raising this camera among cameras of equal priority.
    void SetPriority(int value);
    FollowBody& Body() { return body; }
    LookAtComposer& Composer() { return composer; }
    SceneObject* Follow() const { return follow.Get(); }
    SceneObject* LookAt() const { return lookAt.Get(); }
    void SetFollow(SceneObject* target) { follow.Reset(target); }
    void SetLookAt(SceneObject* target) { lookAt.Reset(target); }

    /// Computes this frame's placement and moves this object there.
    CameraState UpdateState();
    /// The placement computed last (UpdateState), or the object's own when never computed.
    CameraState State() const;

    /// Larger for the camera activated or re-prioritised more recently (the brain's tie-break).
    std::uint64_t ActivationStamp();

    void OnEnabled() override;
    void OnDisabled() override;

private:
    std::uint64_t _stamp = 0;
    int _stampedPriority = 0;
    bool _hasState = false;
    CameraState _state;
};

}  // namespace engine::render
