#pragma once
#include "engine/core/asset_refs.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/economy/consumables/iupgradeable.h"
#include "game/economy/consumables/weapon_upgrade.h"

class WeaponController;
class Mine;

/// The mine dropper: while its weapon works it lays a mine every `reloadTime` seconds, tossed in one
/// jump from `spawnPoint` to `aimPoint` and armed when it lands, but only `minDistanceForNewMine` or
/// farther from where the last one landed.
class MineSpawner : public engine::Component, public Vortanix::Consumables::IUpgradeable {
public:
    engine::TemplateRef mineTemplate;
    engine::Ref<engine::SceneObject> spawnPoint;
    engine::Ref<engine::SceneObject> aimPoint;
    /// [Unit: s]
    float reloadTime = 1;
    float mineSize = 1;
    float damage = 1;
    /// The blast radius given to each mine.
    float damageRange = 10;
    float minDistanceForNewMine = 1;
    /// Height of the toss. [Unit: wu]
    float jumpPower = 1;
    /// [Unit: s]
    float jumpDuration = 1;

    /// Lays a mine now unless the aim point is too close to the last landing point; the mine laid.
    Mine* TryLayMine();
    void OnUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade);
    bool AcceptsUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade) const override;
    engine::Vec3 LastMinePosition() const { return _lastMinePosition; }

    /// Subscribes at creation, so upgrades replayed right after the weapon is switched on are kept.
    void OnCreated() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    engine::Ref<WeaponController> _weaponController;
    float _timer = 0;
    engine::Vec3 _lastMinePosition{0};
    bool _broken = false;
    engine::ScopedConnection _upgrade;
};
