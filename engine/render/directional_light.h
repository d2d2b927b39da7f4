#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::render {

/// The scene's sun: light travels along the object's forward direction. Ambient light is a soft
/// blend from `groundAmbient` (faces pointing down) to `skyAmbient` (faces pointing up). The first
/// enabled light is used; without one the renderer uses the same defaults from above-left.
class DirectionalLight : public Component {
public:
    Color color{1.f, 0.97f, 0.92f, 1};
    float intensity = 0.85f;
    Color skyAmbient{0.55f, 0.58f, 0.65f, 1};
    Color groundAmbient{0.35f, 0.33f, 0.32f, 1};

    void OnEnabled() override;
    void OnDisabled() override;

private:
    bool _registered = false;
};

}  // namespace engine::render
