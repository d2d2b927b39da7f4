#include "game/core/camera_manager.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/camera_brain.h"
#include "engine/render/virtual_camera.h"
#include "game/core/action_manager.h"

namespace Managers {

engine::render::Camera* CameraManager::MainCamera() const { return _mainCamera.Get(); }

void CameraManager::OnFirstFrame() {
    _currentStatus = StartCamera;
    SetCameraStatus(StartCamera);
    engine::render::Camera* main = engine::render::Camera::Main(GetWorld());
    _mainCamera.Reset(main);
    if (main && !brain) brain.Reset(main->GetComponent<engine::render::CameraBrain>());
    ActionManager* actions = ActionManager::Instance();
    if (!actions) return;
    _onGameStarted = actions->OnGameStarted.Connect([this] { SetCameraStatus(InGameCamera); });
    _onGameWin = actions->OnGameWin.Connect([this] { SetCameraStatus(WinCamera); });
    _onGameLost = actions->OnGameLost.Connect([this] { SetCameraStatus(LostCamera); });
    _onNewLevelLoaded = actions->OnNewLevelLoaded.Connect([this] { SetCameraStatus(StartCamera); });
}

void CameraManager::SetCameraStatus(CameraStatus status) {
    // Passive first, so a camera listed for several states ends up active when any of them is this one.
    for (VirtualCamera& v : virtualCameras)
        if (v.camera && v.cameraStatus != status) v.camera->SetPriority(PASSIVE_VALUE);
    for (VirtualCamera& v : virtualCameras)
        if (v.camera && v.cameraStatus == status) v.camera->SetPriority(ACTIVE_VALUE);
    _currentStatus = status;
}

void CameraManager::SetFollowTarget(CameraStatus status, engine::SceneObject* target) {
    for (VirtualCamera& v : virtualCameras)
        if (v.camera && v.cameraStatus == status) v.camera->SetFollow(target);
}

void CameraManager::SetLookAtTarget(CameraStatus status, engine::SceneObject* target) {
    for (VirtualCamera& v : virtualCameras)
        if (v.camera && v.cameraStatus == status) v.camera->SetLookAt(target);
}

bool CameraManager::IsPositionInCameraField(engine::Vec3 worldPos) {
    engine::World* world = engine::World::Current();
    engine::render::Camera* camera = world ? engine::render::Camera::Main(*world) : nullptr;
    if (!camera) return false;
    const engine::Vec3 screen = camera->WorldToScreenPoint(worldPos);
    const engine::Vec2 size = camera->PixelSize();
    return screen.x > 0 && screen.x < size.x && screen.y > 0 && screen.y < size.y;
}

}  // namespace Managers

ENGINE_TYPE(Managers::CameraManager::VirtualCamera, "Managers.CameraManager.VirtualCamera") {
    using V = Managers::CameraManager::VirtualCamera;
    t.Field("cameraStatus", &V::cameraStatus).Field("camera", &V::camera);
}

ENGINE_TYPE(Managers::CameraManager, "Managers.CameraManager") {
    using M = Managers::CameraManager;
    t.Field("virtualCameras", &M::virtualCameras).Field("brain", &M::brain);
    t.Operation("SetCameraStatus", &M::SetCameraStatus);
}
