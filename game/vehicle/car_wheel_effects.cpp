#include "game/vehicle/car_wheel_effects.h"

#include "engine/core/type_registry.h"
#include "game/economy/consumables/iconsumable_controller.h"

namespace Vortanix {

engine::IParticleEmitter* CarWheelEffects::SelectParticles(const engine::vehicle::Wheel& wheel) {
    if (type == Type::Player) {
        const auto* consumables = Consumables::IConsumableController::Current();
        if (consumables && consumables->CarriesWeapon(WeaponType::FireTrail))
            if (engine::IParticleEmitter* flames = EmitterOn(fire)) return flames;
    }
    return WheelEffects::SelectParticles(wheel);
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::CarWheelEffects, "Vortanix.CarWheelEffects") {
    t.Base<engine::vehicle::WheelEffects>();
}
