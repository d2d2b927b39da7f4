#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"

namespace engine::render {
class VirtualCamera;
}
namespace Managers {
class CoreManager;
}

namespace Helpers {

/// On the in-game virtual camera: lets the camera follow only `ratio` of the target's sideways
/// movement since the game started, by shifting the follow offset and the aim point along x.
class CameraRatioAligner : public engine::Component {
public:
    float ratio = 1;  ///< 1 follows all the sideways movement, 0 none
    /// The followed object, taken from the camera at each game start.
    engine::Ref<engine::SceneObject> aim;

    /// Replaces the followed object.
    void SetAim(engine::SceneObject* target) { aim.Reset(target); }

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void OnGameStart();

    engine::Ref<engine::render::VirtualCamera> _camera;
    float _initialX = 0;
    engine::Ref<Managers::CoreManager> _coreManager;
    engine::ScopedConnection _onGameStarted;
};

}  // namespace Helpers
