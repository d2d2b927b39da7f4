#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/economy/consumables/iupgradeable.h"
#include "game/economy/consumables/weapon_upgrade.h"

class RCarController;
class WeaponController;
class PoisonAreaCreator;
namespace engine::render {
class ParticleSystem;
}

/// The fire trail: while its weapon is on, fire is left at every slipping wheel of the car (the rig's
/// OnWheelSlip), and each emission grows the poison ribbon (PoisonAreaCreator on the same object).
/// Units touching the ribbon are poisoned for `poisonDuration` at `damagePercentagePerSeconds`.
class FireTrail : public engine::Component, public Vortanix::Consumables::IUpgradeable {
public:
    engine::Ref<engine::render::ParticleSystem> fireTrailParticle;
    /// Lifetime of each fire particle. [Unit: s]
    float trailDuration = 1;
    int emitCount = 10;
    /// Raised after each emission.
    engine::Event<> OnFireEmit;
    /// [Unit: s]
    float poisonDuration = 5;
    /// Poison damage per second handed to the health component.
    float damagePercentagePerSeconds = 10;

    /// Leaves fire at a slipping wheel's ground point.
    void Emit(engine::Vec3 position);
    void OnActivated(bool active);
    void OnUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade);
    bool AcceptsUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade) const override;
    /// The rig it listens to while on (null while off or without a rig above it).
    ::RCarController* Rig() const { return _rig.Get(); }
    /// Seconds each fire particle lives (the poison area's points follow it).
    float ParticleLifetime() const;

    void OnCreated() override;
    void OnDestroyed() override;

private:
    void ApplyLifetime();

    engine::Ref<WeaponController> _weaponController;
    engine::Ref<PoisonAreaCreator> _poisonAreaCreator;
    engine::Ref<::RCarController> _rig;
    engine::ScopedConnection _wheelSlip;
    std::vector<engine::ScopedConnection> _connections;
};
