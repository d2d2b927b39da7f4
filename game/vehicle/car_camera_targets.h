#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/core/camera_manager.h"

namespace Vortanix {

/// Beside the camera manager in the main scene: points the cameras of the listed states at the
/// player's car of the level now loaded. The car belongs to the level and is replaced on every load,
/// so the targets are set again on each OnNewLevelLoaded (and at the first frame when a car is in
/// place already).
class CarCameraTargets : public engine::Component {
public:
    using CameraStatus = Managers::CameraManager::CameraStatus;

    std::vector<CameraStatus> followStatuses{CameraStatus::StartCamera, CameraStatus::InGameCamera,
                                             CameraStatus::WinCamera, CameraStatus::LostCamera};
    std::vector<CameraStatus> lookAtStatuses{CameraStatus::StartCamera, CameraStatus::InGameCamera,
                                             CameraStatus::WinCamera, CameraStatus::LostCamera};

    /// Sets the targets to the current player car (none when there is no car).
    void Retarget();

    void OnFirstFrame() override;

private:
    engine::ScopedConnection _onNewLevelLoaded;
};

}  // namespace Vortanix
