#pragma once
#include <memory>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/economy/consumables/weapon_upgrade.h"
#include "game/vehicle/weapon_type.h"

namespace Vortanix {
class HealthController;
}

/// The common front of every weapon mounted on a car: the rig switches it on and off, upgrades arrive
/// through it, and the weapon's behaviour component listens to it.
class WeaponController : public engine::Component {
public:
    Vortanix::WeaponType weaponType = Vortanix::WeaponType::Rifle;
    engine::Event<bool> OnActivated;
    engine::Event<> WeaponPaused;
    engine::Event<> WeaponContinue;
    engine::Event<const Vortanix::Consumables::WeaponUpgrade&> OnUpgrade;
    engine::Event<float> CounterStarted;
    bool activateWithDelayAtStartUp = false;
    float delayAtStartUp = 0;

    bool IsWorking() const { return _isWorking; }

    /// Switches the weapon's object on or off; activation asked before `delayAtStartUp` seconds of game
    /// time have passed (when held back at start-up) is retried that many real seconds later instead.
    void SetWeaponActive(bool active);
    void PauseWeapon();
    void ContinueWeapon();
    void UpgradeWeapon(const Vortanix::Consumables::WeaponUpgrade& upgrade);

    void OnCreated() override;
    void OnDestroyed() override;

private:
    bool _isWorking = false;
    engine::Connection _killedConnection;
};
