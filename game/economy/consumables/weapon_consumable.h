#pragma once
#include "game/economy/consumables/consumable.h"
#include "game/vehicle/weapon_type.h"

namespace Vortanix::Consumables {

/// A new weapon for the car: wearing it switches that weapon on in the car's rig.
class WeaponConsumable : public Consumable {
public:
    Vortanix::WeaponType weaponType = Vortanix::WeaponType::Rifle;
    /// Counts toward the controller's `maximumWeaponAvailable`.
    bool limitedWeapon = true;

    ConsumableType Type() const override { return ConsumableType::Weapon; }
    /// Once only, on a car that carries that weapon, and for a limited weapon only while the car may
    /// take another. Without a consumable controller: the error "ConsumableController is not found", false.
    bool CanUse() const override;
};

}  // namespace Vortanix::Consumables
