#pragma once
#include "engine/core/asset_refs.h"

namespace Vortanix {

/// One kind of person in a wave: the template to spawn and the wave's factors on it.
struct EnemyHumanData {
    /// The person (carries Enemy, HumanAI, HealthController).
    engine::TemplateRef templ;
    float healthFactor = 1;
    float moneyFactor = 1;
    float movementSpeedFactor = 1;
    float strikeDamageFactor = 1;
};

}  // namespace Vortanix
