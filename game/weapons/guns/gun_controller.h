#pragma once
#include <string>
#include <vector>

#include "engine/core/asset_refs.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "game/core/istats.h"
#include "game/economy/consumables/iupgradeable.h"
#include "game/economy/consumables/weapon_upgrade.h"
#include "game/enemies/base/wave_gun_parameters.h"
#include "game/vehicle/ibullet_spawner.h"
#include "game/weapons/guns/bullet_parameters.h"

class RCarController;
class WeaponController;
namespace GunModule {
class BulletController;
}

namespace Vortanix {

class HealthController;

/// A weapon that shoots. It never picks its targets: the turret beside it hands it the ranked targets
/// and switches firing on and off. While firing it fires volleys on its own clock (every physics
/// step), one or more bullets per volley, each a copy of `bulletTemplate` from the object pool with its
/// own copy of `bulletParameters`.
class GunController : public engine::Component,
                      public Core::Interfaces::IStats,
                      public IBulletSpawner,
                      public Consumables::IUpgradeable {
public:
    /// Tags of what its bullets may hit; the turret filters its detection sphere with them too.
    std::vector<std::string> aimTags;
    /// The gun's own values (upgrades and wave factors change them); every bullet gets a copy.
    BulletParameters bulletParameters;
    bool burstFire = false;
    /// Shots per second without bursts. [Limits: > 0]
    float fireRate = 1;
    /// Seconds between the shots of a burst. [Limits: > 0]
    float fireDelay = 1;
    /// Pause in seconds after a burst. [Limits: >= 0]
    float burstDelay = 1;
    /// Shots per burst. [Limits: >= 1]
    int burstFireCount = 3;
    engine::TemplateRef bulletTemplate;
    /// Bullets per volley. [Limits: >= 1]
    int multiBulletCount = 1;
    /// Sideways spacing of the bullets of a volley, world units.
    float multiBulletGap = 0.2f;
    /// Extra launch delay per bullet index within a volley, seconds.
    float multiBulletFireDelay = 0.2f;
    /// Muzzle offset in the active gun model's local space.
    engine::Vec3 _muzzlePoint{0};
    bool logOnFire = false;
    /// Current targets in priority order; written by the turret. Weak: a target that is destroyed or
    /// back in the pool reads as gone.
    std::vector<engine::Ref<HealthController>> ActiveTargets;
    /// Raised for every bullet spawned.
    engine::Event<GunModule::BulletController&> OnBulletSpawned;
    /// Raised after every volley.
    engine::SceneEvent<> onFire;
    /// The model shown for 1, 2, ... bullets per volley (element k for k + 1 bullets).
    std::vector<engine::Ref<engine::SceneObject>> modelsPerBulletCount;

    /// Seconds per shot (1 / fireRate).
    float FireFrequency() const { return 1.f / fireRate; }
    bool IsFiring() const { return _isFiring; }
    /// Switches firing on or off; a change restarts the clock (the burst count is kept).
    void SetFireStatus(bool value);
    /// One volley along the active gun model's forward direction.
    void Fire();
    /// One volley with the bullets facing `lookDirection`.
    void Fire(engine::Vec3 lookDirection);
    /// For homing bullets the first target not locked by another homing bullet (else the first);
    /// for others the first target; null without targets.
    HealthController* GetActiveTarget() const;
    /// Seconds left until the next shot.
    float GetLeftTimeToFire() const { return 1.f / fireRate - _timer; }
    /// Applies an enemy car's wave factors to this gun's values (never to its template file).
    void FactorData(const WaveGunParameters& factors);
    /// Applies a weapon upgrade (fire rate, damage, multi-shot; other kinds are ignored).
    void ApplyUpgrade(const Consumables::WeaponUpgrade& upgrade);
    /// Whether ApplyUpgrade would change the gun: fire rate only without bursts (a burst's clock does
    /// not read it), damage always, multi-shot only while it fires single bullets.
    bool AcceptsUpgrade(const Consumables::WeaponUpgrade& upgrade) const override;
    /// The model for the current bullet count, else the gun's own transform.
    engine::Transform& GetActiveGunTransform() const;
    /// Shows exactly the model for the current bullet count.
    void UpdateActiveGunTransform();
    /// The container its bullets fly in (a root object, so they do not move with the car).
    engine::Transform* BulletParent() const;
    ::RCarController* ParentCarController() const { return _parentCarController.Get(); }
    ::WeaponController* Weapon() const { return _weaponController.Get(); }

    std::string GetStats() override;
    engine::Connection ConnectBulletSpawned(std::function<void(ISpawnedBullet&)> listener) override;

    void OnCreated() override;
    /// A god manager with its no-guns switch on removes the gun's object before it ever fires.
    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnDestroyed() override;

private:
    void CheckFields();
    /// Fire periods must be positive (a zero period would fire without end): bad values get defaults.
    void SanitizeRates();
    void Tick(float dt);
    void CounterStarted(float duration);
    void SpawnBullet(int index, engine::Vec3 point, engine::Quat rotation, engine::Vec3 initialVelocity,
                     float stepTime);
    bool CountsStats();

    engine::Ref<::WeaponController> _weaponController;
    engine::Ref<::RCarController> _parentCarController;
    engine::Ref<engine::SceneObject> _bulletParent;
    int _burstCounter = 0;
    float _timer = 0;
    bool _isFiring = false;
    bool _badTemplate = false;
    std::vector<engine::Connection> _weaponConnections;
};

}  // namespace Vortanix
