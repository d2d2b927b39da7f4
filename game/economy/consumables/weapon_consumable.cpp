/*
 * Decides whether a weapon can be offered, from its own use count and the current controller's
 * view of the car.
 */
#include "game/economy/consumables/weapon_consumable.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "game/economy/consumables/iconsumable_controller.h"

namespace Vortanix::Consumables {

bool WeaponConsumable::CanUse() const {
    // Tested first, so a weapon already used is refused without needing a controller or logging
    // the error.
    if (UseCount() > 0) return false;
    IConsumableController* controller = IConsumableController::Current();
    if (!controller) {
        engine::Log::Error("ConsumableController is not found");
        return false;
    }
    // Switching on a weapon the car does not carry would do nothing at all.
    if (!controller->CarriesWeapon(weaponType)) return false;
    // Unlimited weapons skip the slot check.
    return !limitedWeapon || controller->CanPlayerWearNewWeapon();
}

}  // namespace Vortanix::Consumables

ENGINE_TYPE(Vortanix::Consumables::WeaponConsumable, "Vortanix.Consumables.WeaponConsumable") {
    using W = Vortanix::Consumables::WeaponConsumable;
    t.Base<Vortanix::Consumables::Consumable>();
    t.Field("weaponType", &W::weaponType).Field("limitedWeapon", &W::limitedWeapon);
}
