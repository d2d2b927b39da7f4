#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/economy/consumables/iupgradeable.h"
#include "game/economy/consumables/weapon_upgrade.h"

class WeaponController;
namespace Vortanix {
class CarTriggerDamager;
}

/// Side saws: shows one saw set-up of `saws` at a time while its weapon is on (each `Bigger` upgrade
/// moves to the next), stops the blades spinning while the car is dead, and scales the blades' damage.
/// The blades deal their damage through the CarTriggerDamager volumes under the set-ups.
class SawController : public engine::Component, public Vortanix::Consumables::IUpgradeable {
public:
    /// Saw set-ups in upgrade order; exactly one is shown while the weapon is on.
    std::vector<engine::Ref<engine::SceneObject>> saws;

    int CurrentSawIndex() const { return _currentSawIndex; }
    /// Every trigger damager among the weapon's children, inactive ones included.
    const std::vector<Vortanix::CarTriggerDamager*>& Damagers() const { return _damagers; }

    void OnActivated(bool active);
    void OnUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade);
    bool AcceptsUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade) const override;

    /// Subscribes at creation (not on the first frame), so upgrades replayed right after the weapon
    /// is switched on are kept.
    void OnCreated() override;
    void OnDestroyed() override;

private:
    engine::SceneObject* CurrentSaw() const;
    void SetSpinning(bool spinning);

    std::vector<Vortanix::CarTriggerDamager*> _damagers;
    engine::Ref<WeaponController> _weaponController;
    int _currentSawIndex = 0;
    bool _broken = false;
    std::vector<engine::ScopedConnection> _connections;
};
