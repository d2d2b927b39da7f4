#pragma once
#include "game/vehicle/weapon_type.h"

namespace Vortanix::Consumables {

class Consumable;
class WeaponUpgrade;

/// What the consumable assets ask of the consumable controller (which knows the player's car). The
/// controller registers itself while it exists; without one, weapons cannot be used and nothing is worn.
class IConsumableController {
public:
    virtual ~IConsumableController() {
        if (_current == this) _current = nullptr;
    }
    /// Applies the consumable to the car, logs the use and announces it.
    virtual void WearConsumable(const Consumable& consumable) = 0;
    /// Fewer limited weapons are on than the car may carry.
    virtual bool CanPlayerWearNewWeapon() const = 0;
    /// The player's car has a weapon of this type mounted (on or off).
    virtual bool CarriesWeapon(WeaponType weaponType) const = 0;
    /// The rig lists the weapon type as active.
    virtual bool IsWeaponActive(WeaponType weaponType) const = 0;
    /// The weapon of the upgrade's type would take it with an effect.
    virtual bool WeaponAccepts(const WeaponUpgrade& upgrade) const = 0;

    /// The registered controller, null when the scene has none.
    static IConsumableController* Current() { return _current; }
    /// Makes `controller` the current one (null clears); a controller unregisters itself when destroyed.
    static void Register(IConsumableController* controller) { _current = controller; }

private:
    static inline IConsumableController* _current = nullptr;
};

}  // namespace Vortanix::Consumables
