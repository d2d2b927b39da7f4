#include "game/economy/consumable.h"

#include "engine/core/type_registry.h"

ENGINE_TYPE(Vortanix::Consumables::Consumable, "Vortanix.Consumables.Consumable") {
    using C = Vortanix::Consumables::Consumable;
    t.Field("guid", &C::guid).Field("weight", &C::weight).Field("uiName", &C::uiName);
    t.Field("description", &C::description).Field("boostArrowOpen", &C::boostArrowOpen);
    t.Field("upgradeColor", &C::upgradeColor).Field("upgradeLabel", &C::upgradeLabel);
    t.Field("upgradeIcon", &C::upgradeIcon).Field("isLegendary", &C::isLegendary);
    t.Field("skillUIGroup", &C::skillUIGroup).Field("notes", &C::notes);
}

ENGINE_TYPE(Vortanix::Consumables::WeaponUpgrade, "Vortanix.Consumables.WeaponUpgrade") {
    using U = Vortanix::Consumables::WeaponUpgrade;
    t.Base<Vortanix::Consumables::Consumable>();
    t.Field("infiniteAmount", &U::infiniteAmount).Field("maximumUsageCount", &U::maximumUsageCount);
    t.Field("weaponType", &U::weaponType).Field("weaponUpgradeType", &U::weaponUpgradeType);
    t.Field("hasValue", &U::hasValue).Field("value", &U::value).Field("value2", &U::value2);
}
