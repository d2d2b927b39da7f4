#pragma once
#include <vector>

#include "engine/animation/animator_controller.h"
#include "engine/animation/layer_playback.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class SceneObject;
}

namespace engine::animation {

/// Local position, rotation and scale of one bone.
struct BonePose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1};
};

/// The bones of one animator: the child objects its controller's paths name, found once, the pose
/// each had then (what channels a clip leaves out blend toward), and the pose last written, so a
/// transform is written only when its value changes. Layers are mixed in a scratch buffer shared by
/// every animator (they are evaluated one after another on the main thread).
class AnimatorPose {
public:
    /// Finds the bones below `owner`; a path it lacks is an error line (once per controller) naming the
    /// file and JSON path that named it, and that bone is left out.
    void Bind(SceneObject& owner, const AnimatorController& c);
    bool Bound() const { return _bound; }

    /// Starts a frame's mix at the bind pose.
    void Begin();
    /// Mixes in one layer's clips. Layer 0 sets every bone its mask allows (channels its clips leave
    /// out go to the bind pose); a later layer blends the bones its clips animate toward its own pose
    /// by `weight`.
    void AddLayer(const AnimatorController& c, int layerIndex, float weight, const ActiveClips& clips);
    /// Writes the mixed pose to the transforms whose values changed.
    void Write(const AnimatorController& c);
    /// The next Write sets every animated channel, changed or not: while the animator was off, other
    /// code (a ragdoll, a pool reset) may have moved the bones.
    void Invalidate() { _rewrite = true; }

private:
    struct Bone {
        Ref<SceneObject> object;  ///< empty when the path was not found (or the object is gone)
        BonePose bind;
        BonePose written;
    };
    void SumClip(const AnimatorController& c, const ControllerLayer& layer, const ActiveClip& active) const;

    std::vector<Bone> _bones;
    bool _bound = false;
    bool _rewrite = false;
};

}  // namespace engine::animation
