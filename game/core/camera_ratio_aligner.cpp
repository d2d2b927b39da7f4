#include "game/core/camera_ratio_aligner.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/virtual_camera.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"

namespace Helpers {

void CameraRatioAligner::OnFirstFrame() {
    _coreManager.Reset(Managers::CoreManager::Request());
    if (auto* actions = Managers::ActionManager::Instance())
        _onGameStarted = actions->OnGameStarted.Connect([this] { OnGameStart(); });
}

void CameraRatioAligner::OnGameStart() {
    _camera.Reset(GetComponent<engine::render::VirtualCamera>());
    if (!_camera) return;
    if (_camera->Follow() != _camera->LookAt()) {
        engine::Log::Error("Camera follow and look at target must be equal");
        _onGameStarted.Disconnect();
        GetWorld().Destroy(*this);
        return;
    }
    // Both empty (no car in place yet) is not a fault: the aligner waits for the next game start.
    aim.Reset(_camera->Follow());
    if (aim) _initialX = aim->GetTransform().Position().x;
}

void CameraRatioAligner::OnFrame() {
    if (!_coreManager || !_coreManager->IsGameStarted() || !_camera || !aim) return;
    const float dx = aim->GetTransform().Position().x - _initialX;
    const float offset = dx * (ratio - 1);
    _camera->Body().followOffset.x = offset;
    _camera->Composer().trackedObjectOffset.x = offset;
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::CameraRatioAligner, "Helpers.CameraRatioAligner") {
    t.Field("ratio", &Helpers::CameraRatioAligner::ratio);
}
