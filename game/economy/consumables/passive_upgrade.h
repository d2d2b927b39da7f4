#pragma once
#include "game/economy/consumables/consumable.h"

namespace Vortanix::Consumables {

/// An upgrade of the car itself: health, speed (less drag), health regeneration or luck.
class PassiveUpgrade : public Consumable {
public:
    PassiveUpgradeTypes upgradeType = PassiveUpgradeTypes::Health;
    float upgradeValue = 0;
    float upgradeValue2 = 0;  ///< not read at run time
    bool infiniteAmount = false;
    int maximumUsageCount = 1;

    ConsumableType Type() const override { return ConsumableType::PassiveUpgrade; }
    /// Always when infinite, else while used fewer than `maximumUsageCount` times.
    bool CanUse() const override;
};

}  // namespace Vortanix::Consumables
