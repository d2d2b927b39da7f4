/*
 * Decides whether a car upgrade may still be used and registers its fields with the type registry.
 */
#include "game/economy/consumables/passive_upgrade.h"

#include "engine/core/type_registry.h"

namespace Vortanix::Consumables {

// With a maximum of 1 it is usable at count 0 and refused at 1; infiniteAmount ignores the count.
bool PassiveUpgrade::CanUse() const { return infiniteAmount || UseCount() < maximumUsageCount; }

}  // namespace Vortanix::Consumables

ENGINE_TYPE(Vortanix::Consumables::PassiveUpgrade, "Vortanix.Consumables.PassiveUpgrade") {
    using P = Vortanix::Consumables::PassiveUpgrade;
    t.Base<Vortanix::Consumables::Consumable>();
    t.Field("upgradeType", &P::upgradeType).Field("upgradeValue", &P::upgradeValue);
    t.Field("upgradeValue2", &P::upgradeValue2).Field("infiniteAmount", &P::infiniteAmount);
    t.Field("maximumUsageCount", &P::maximumUsageCount);
}
