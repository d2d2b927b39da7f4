/*
 * Decides whether a weapon upgrade can be offered, combining its use count with what the
 * controller reports about the weapon.
 */
#include "game/economy/consumables/weapon_upgrade.h"

#include "engine/core/type_registry.h"
#include "game/economy/consumables/iconsumable_controller.h"

namespace Vortanix::Consumables {

bool WeaponUpgrade::CanUse() const {
    // With a maximum of 2, counts 0 and 1 pass and 2 is refused.
    if (!infiniteAmount && UseCount() >= maximumUsageCount) return false;
    IConsumableController* controller = IConsumableController::Current();
    // Evaluated left to right: a missing controller ends the test quietly, and the weapon's
    // components are searched only once it is active.
    return controller && controller->IsWeaponActive(weaponType) && controller->WeaponAccepts(*this);
}

}  // namespace Vortanix::Consumables

ENGINE_TYPE(Vortanix::Consumables::WeaponUpgrade, "Vortanix.Consumables.WeaponUpgrade") {
    using U = Vortanix::Consumables::WeaponUpgrade;
    t.Base<Vortanix::Consumables::Consumable>();
    t.Field("infiniteAmount", &U::infiniteAmount).Field("maximumUsageCount", &U::maximumUsageCount);
    t.Field("weaponType", &U::weaponType).Field("weaponUpgradeType", &U::weaponUpgradeType);
    t.Field("hasValue", &U::hasValue).Field("value", &U::value).Field("value2", &U::value2);
}
