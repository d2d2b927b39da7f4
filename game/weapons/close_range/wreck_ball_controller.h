#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/economy/consumables/iupgradeable.h"
#include "game/economy/consumables/weapon_upgrade.h"

class WeaponController;
namespace Vortanix {
class CarColliderDamager;
}

/// The wrecking ball: shows the first `_numberOfActiveRopes` ball-and-rope set-ups of `ballRopes`
/// while its weapon is on (a rope starts simulating when its set-up is shown). The balls deal their
/// damage through the CarColliderDamager under each set-up, by impact speed.
class WreckBallController : public engine::Component, public Vortanix::Consumables::IUpgradeable {
public:
    /// The ball-and-rope set-ups (at least two for the MoreCount upgrade).
    std::vector<engine::Ref<engine::SceneObject>> ballRopes;

    int NumberOfActiveRopes() const { return _numberOfActiveRopes; }
    /// The damager under each rope, index for index (null where a rope has none).
    const std::vector<Vortanix::CarColliderDamager*>& Damagers() const { return _ballRopesDamagers; }

    void OnActivated(bool active);
    void OnUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade);
    bool AcceptsUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade) const override;

    /// Subscribes at creation, so upgrades replayed right after the weapon is switched on are kept.
    void OnCreated() override;
    void OnDestroyed() override;

private:
    std::vector<Vortanix::CarColliderDamager*> _ballRopesDamagers;
    int _numberOfActiveRopes = 1;
    engine::Ref<WeaponController> _weaponController;
    std::vector<engine::ScopedConnection> _connections;
};
