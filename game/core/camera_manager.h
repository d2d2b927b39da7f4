#pragma once
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/core/singleton.h"

namespace engine::render {
class Camera;
class CameraBrain;
class VirtualCamera;
}  // namespace engine::render

namespace Managers {

/// Switches the view between the authored virtual cameras, one set per game state, purely by their
/// priorities: the brain on the main camera follows the one of highest priority and blends between
/// them. It follows the named game events and needs no calls from the game.
class CameraManager : public Helpers::Singleton<CameraManager> {
public:
    enum CameraStatus : int { StartCamera = 0, InGameCamera = 1, WinCamera = 2, LostCamera = 3, None = 4 };

    /// One authored camera and the state it shows; several may share a state, and one camera may be
    /// listed for several states.
    struct VirtualCamera {
        CameraStatus cameraStatus = StartCamera;
        engine::Ref<engine::render::VirtualCamera> camera;
    };

    static constexpr int ACTIVE_VALUE = 10;
    static constexpr int PASSIVE_VALUE = 1;

    std::vector<VirtualCamera> virtualCameras;
    /// The brain on the main camera; looked up at start when not set.
    engine::Ref<engine::render::CameraBrain> brain;

    CameraStatus CurrentStatus() const { return _currentStatus; }
    /// The scene's main camera, looked up at start (null when there is none).
    engine::render::Camera* MainCamera() const;

    /// Priority ACTIVE_VALUE for every camera of `status`, PASSIVE_VALUE for the others; a state
    /// without cameras leaves them all passive.
    void SetCameraStatus(CameraStatus status);
    /// Sets the follow target of every camera of `status` (null clears it).
    void SetFollowTarget(CameraStatus status, engine::SceneObject* target);
    /// Sets the look-at target of every camera of `status` (null clears it).
    void SetLookAtTarget(CameraStatus status, engine::SceneObject* target);

    /// False without a main camera; otherwise whether the main camera projects `worldPos` strictly
    /// inside the screen (0 < x < width, 0 < y < height in pixels). Depth is not looked at.
    static bool IsPositionInCameraField(engine::Vec3 worldPos);

    void OnFirstFrame() override;

private:
    CameraStatus _currentStatus = StartCamera;
    engine::Ref<engine::render::Camera> _mainCamera;
    engine::ScopedConnection _onGameStarted, _onGameWin, _onGameLost, _onNewLevelLoaded;
};

}  // namespace Managers
