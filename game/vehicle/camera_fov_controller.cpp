#include "game/vehicle/camera_fov_controller.h"

#include <fmt/format.h>

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/virtual_camera.h"
#include "game/vehicle/player_controller.h"

void CameraFovController::OnFirstFrame() { _camera = GetComponent<engine::render::VirtualCamera>(); }

float CameraFovController::TargetFov(float speed) const {
    float t = engine::math::Clamp01((speed - _speedRange.x) / (_speedRange.y - _speedRange.x));
    return _fovRange.x + (_fovRange.y - _fovRange.x) * t;
}

void CameraFovController::OnFrame() {
    auto* player = Vortanix::PlayerController::Instance();
    if (!_camera || !player) return;
    float step = fovChangeSpeed * GetWorld().GetTime().DeltaTime();
    _camera->fieldOfView = engine::math::MoveTowards(_camera->fieldOfView, TargetFov(player->Speed()), step);
}

std::string CameraFovController::GetStats() {
    return fmt::format("Camera FOV: {}", _camera ? _camera->fieldOfView : 0.f);
}

ENGINE_TYPE(CameraFovController, "CameraFovController") {
    t.Field("_fovRange", &CameraFovController::_fovRange).Field("_speedRange", &CameraFovController::_speedRange);
    t.Field("fovChangeSpeed", &CameraFovController::fovChangeSpeed);
}
