#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/core/istats.h"

namespace engine::render {
class VirtualCamera;
}

/// On the gameplay virtual camera: widens the lens as the player's car speeds up.
class CameraFovController : public engine::Component, public Core::Interfaces::IStats {
public:
    engine::Vec2 _fovRange{55, 70};    ///< x: field of view at low speed, y: at high speed (degrees)
    engine::Vec2 _speedRange{2, 20};   ///< x: low speed, y: high speed (units per second)
    float fovChangeSpeed = 10;         ///< degrees per second

    /// The field of view the lens moves toward at this speed.
    float TargetFov(float speed) const;
    std::string GetStats() override;

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    engine::render::VirtualCamera* _camera = nullptr;
};
