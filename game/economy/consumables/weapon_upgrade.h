#pragma once
#include "game/economy/consumables/consumable.h"
#include "game/vehicle/weapon_type.h"

namespace Vortanix::Consumables {

/// An upgrade of one weapon kind already on the car; the weapon's behaviour reads `value` / `value2`.
class WeaponUpgrade : public Consumable {
public:
    bool infiniteAmount = false;
    int maximumUsageCount = 1;
    Vortanix::WeaponType weaponType = Vortanix::WeaponType::Rifle;
    WeaponUpgradeTypes weaponUpgradeType = WeaponUpgradeTypes::FireRate;
    bool hasValue = false;
    float value = 0;
    float value2 = 0;

    ConsumableType Type() const override { return ConsumableType::WeaponUpgrade; }
    /// While it has uses left (or is infinite), its weapon is active on the player's car and the weapon
    /// would take it with an effect. False without a consumable controller.
    bool CanUse() const override;
};

}  // namespace Vortanix::Consumables
