#pragma once

namespace Vortanix::Consumables {

class WeaponUpgrade;

/// A weapon's behaviour component that takes weapon upgrades (through its WeaponController's
/// OnUpgrade). It answers, before an upgrade is offered or used, whether the upgrade would change it:
/// an upgrade no behaviour of the weapon accepts is never offered, worn or counted.
///
/// Implementers connect to OnUpgrade at creation: the saved build is replayed in one pass, switching
/// the weapon on and upgrading it at once, so a weapon that listened only from its first frame would
/// miss upgrades that still count as used.
class IUpgradeable {
public:
    virtual ~IUpgradeable() = default;
    /// Whether applying `upgrade` now would have an effect (a second MultiShot, say, would not).
    virtual bool AcceptsUpgrade(const WeaponUpgrade& upgrade) const = 0;
};

}  // namespace Vortanix::Consumables
