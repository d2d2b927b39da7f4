#pragma once
#include <vector>

#include "engine/core/asset_refs.h"
#include "game/enemies/base/wave_gun_parameters.h"

namespace Vortanix {

/// One kind of hostile car in a wave: the template to spawn and the wave's factors on it.
struct EnemyCarData {
    /// The car (carries Enemy, CarAI, HealthController).
    engine::TemplateRef templ;
    /// Note the default of 100, not 1.
    float healthFactor = 100;
    float moneyFactor = 1;
    /// Drag given to the car's rigid body.
    float drag = 0;
    std::vector<WaveGunParameters> guns;
};

}  // namespace Vortanix
