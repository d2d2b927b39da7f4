#pragma once
#include "engine/vehicle/wheel_effects.h"

namespace Vortanix {

/// The cars' wheel effects: smoke as the kit chooses it, except that the player's car (side Player)
/// leaves fire at its slipping wheels once it carries the fire trail.
class CarWheelEffects : public engine::vehicle::WheelEffects {
public:
    engine::IParticleEmitter* SelectParticles(const engine::vehicle::Wheel& wheel) override;
};

}  // namespace Vortanix
