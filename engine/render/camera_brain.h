#pragma once
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/virtual_camera.h"

namespace engine::render {

class Camera;

/// Sits on the main camera and drives it from the live virtual camera (see VirtualCamera). When the
/// live camera changes, the camera blends from where it is to the new one over `defaultBlendTime`
/// seconds with an ease in and out; a change during a blend starts the next blend from the current
/// in-between placement. When both cameras look at something, the blended camera looks at the
/// blended aim point, so a target both of them frame stays in view through the blend. Runs after every frame's updates, so targets have moved already.
class CameraBrain : public Component {
public:
    float defaultBlendTime = 2;  ///< seconds; 0 cuts
    bool ignoreTimeScale = false;

    /// The virtual camera followed now (null when none is active).
    VirtualCamera* ActiveVirtualCamera() const { return _live.Get(); }
    bool IsBlending() const { return _blending; }
    /// The placement written to the camera last frame.
    const CameraState& Output() const { return _output; }

    /// Chooses the live camera and moves the camera now (also called every frame).
    void ManualUpdate();

    void OnAfterFrame() override;

private:
    VirtualCamera* ChooseLive();
    Ref<VirtualCamera> _live;
    bool _hasOutput = false;
    bool _blending = false;
    float _blendElapsed = 0;
    float _blendDuration = 0;
    CameraState _blendFrom;
    CameraState _output;
};

}  // namespace engine::render
