#pragma once
#include "engine/core/asset_refs.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "game/economy/consumables/iupgradeable.h"
#include "game/economy/consumables/weapon_upgrade.h"

class WeaponController;
namespace engine::render {
class ParticleSystem;
}
namespace Vortanix {
class HealthController;
}

/// The shield: while up it takes the car's damage instead of its health (one hit breaks it, with an
/// explosion where it stood) and stops enemy bullets on its trigger volume; it rebuilds
/// `shieldRecoverTime` seconds after breaking while its weapon works.
class ShieldController : public engine::Component, public Vortanix::Consumables::IUpgradeable {
public:
    engine::Ref<engine::render::ParticleSystem> hitParticle;
    /// [Unit: s]
    float shieldRecoverTime = 5;
    /// Created where the shield breaks (carries an Explosion).
    engine::TemplateRef explosionTemplate;
    engine::SceneEvent<> onShieldActivated;
    engine::SceneEvent<> onShieldDeactivated;
    /// The dome shown while the shield is up: grows in when it rises, ripples on a hit, shrinks away
    /// when it breaks (optional).
    engine::Ref<engine::SceneObject> dome;

    bool IsActive() const { return _isActive; }
    /// The car's damage while the shield is up: the shield breaks, health is untouched.
    void DamageShield(float damage);
    void OnActivated(bool active);
    void OnUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade);
    bool AcceptsUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade) const override;

    void OnCreated() override;
    void OnFrame() override;
    void OnTriggerEnter(engine::physics::Collider& other) override;
    void OnDestroyed() override;

private:
    void Raise();
    void Lower();
    void Break();

    engine::Ref<WeaponController> _weaponController;
    engine::Ref<Vortanix::HealthController> _health;
    float _timer = 0;
    bool _isActive = false;
    engine::ScopedConnection _bypass;
    std::vector<engine::ScopedConnection> _connections;
};
