#include "game/vehicle/car_camera_targets.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/core/action_manager.h"
#include "game/vehicle/player_controller.h"

namespace Vortanix {

void CarCameraTargets::OnFirstFrame() {
    if (auto* actions = Managers::ActionManager::Instance())
        _onNewLevelLoaded = actions->OnNewLevelLoaded.Connect([this] { Retarget(); });
    if (PlayerController::Instance()) Retarget();
}

void CarCameraTargets::Retarget() {
    Managers::CameraManager* cameras = Managers::CameraManager::Request();
    if (!cameras) return;
    PlayerController* player = PlayerController::Instance();
    if (!player) engine::Log::Warning("CarCameraTargets: no player car in the level; the cameras keep no target");
    engine::SceneObject* car = player ? &player->Owner() : nullptr;
    for (CameraStatus status : followStatuses) cameras->SetFollowTarget(status, car);
    for (CameraStatus status : lookAtStatuses) cameras->SetLookAtTarget(status, car);
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::CarCameraTargets, "Vortanix.CarCameraTargets") {
    using C = Vortanix::CarCameraTargets;
    t.Field("followStatuses", &C::followStatuses).Field("lookAtStatuses", &C::lookAtStatuses);
    t.Operation("Retarget", &C::Retarget);
}
