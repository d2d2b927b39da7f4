/*
 * Leaves fire where the car's wheels slip, for as long as the weapon on the same object is
 * switched on. The weapon's OnActivated event opens and closes a subscription to the rig's
 * OnWheelSlip, and each slip reaches Emit, which spawns particles and raises OnFireEmit. Upgrades
 * come in through the same weapon and change the trail's duration or damage.
 */
#include "game/weapons/area/fire_trail.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/particle_system.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "game/weapons/area/poison_area_creator.h"

void FireTrail::OnCreated() {
    _weaponController.Reset(GetComponent<WeaponController>());
    _poisonAreaCreator.Reset(GetComponent<PoisonAreaCreator>());
    // Done before the weapon check, so the particle system gets the configured lifetime even when
    // no weapon is found.
    ApplyLifetime();
    WeaponController* weapon = _weaponController.Get();
    if (!weapon) {
        engine::Log::Error(fmt::format("FireTrail on \"{}\" has no WeaponController on its object (_weaponController); "
                                       "it leaves no fire",
                                       Owner().Name()));
        return;
    }
    _connections.emplace_back(weapon->OnActivated.Connect([this](bool active) { OnActivated(active); }));
    _connections.emplace_back(weapon->OnUpgrade.Connect([this](const auto& u) { OnUpgrade(u); }));
    // The weapon may have been switched on before this component connected; that event is gone, so
    // its effect is applied by hand.
    if (weapon->IsWorking()) OnActivated(true);
}

void FireTrail::OnDestroyed() {
    _wheelSlip.Disconnect();
    _connections.clear();
}

void FireTrail::OnActivated(bool active) {
    auto* rig = GetComponentInParent<::RCarController>();
    if (!rig) {
        engine::Log::Error("No RCarController found");
        return;
    }
    // Dropped on both paths: switching off ends the trail, and a repeated switching on replaces
    // the subscription instead of adding a second, which would emit twice per slip.
    _wheelSlip.Disconnect();
    _rig.Reset();
    if (!active) {
        if (PoisonAreaCreator* creator = _poisonAreaCreator.Get()) creator->Deactivate();
        return;
    }
    _rig.Reset(rig);
    _wheelSlip = rig->OnWheelSlip.Connect([this](engine::Vec3 position) { Emit(position); });
}

void FireTrail::Emit(engine::Vec3 position) {
    if (engine::render::ParticleSystem* fire = fireTrailParticle.Get()) fire->EmitAt(position, emitCount);
    // Raised even without a particle system, so listeners still learn of the slip.
    OnFireEmit.Raise();
}

float FireTrail::ParticleLifetime() const {
    const engine::render::ParticleSystem* fire = fireTrailParticle.Get();
    // The particle system's own value wins, so a lifetime changed there directly is reported too;
    // trailDuration is only the fallback.
    return fire ? fire->startLifetime : trailDuration;
}

void FireTrail::ApplyLifetime() {
    if (engine::render::ParticleSystem* fire = fireTrailParticle.Get()) fire->startLifetime = trailDuration;
}

void FireTrail::OnUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade) {
    switch (upgrade.weaponUpgradeType) {
        case Vortanix::Consumables::LongerDuration:
            trailDuration += upgrade.value;
            // The particle system holds its own copy of the lifetime, so a new duration has to be
            // written to it again.
            ApplyLifetime();
            break;
        case Vortanix::Consumables::Damage:
            // Relative to the current value, so upgrades compound: 10 with 0.2 gives 12, and a
            // second one 14.4. The duration above grows by plain addition instead.
            damagePercentagePerSeconds += damagePercentagePerSeconds * upgrade.value;
            break;
        default:
            break;
    }
}

// Must list the same types as the switch in OnUpgrade, which ignores all others.
bool FireTrail::AcceptsUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade) const {
    return upgrade.weaponUpgradeType == Vortanix::Consumables::LongerDuration ||
           upgrade.weaponUpgradeType == Vortanix::Consumables::Damage;
}

ENGINE_TYPE(FireTrail, "FireTrail") {
    using F = FireTrail;
    t.Field("fireTrailParticle", &F::fireTrailParticle).Field("trailDuration", &F::trailDuration);
    t.Field("emitCount", &F::emitCount).Field("poisonDuration", &F::poisonDuration);
    t.Field("damagePercentagePerSeconds", &F::damagePercentagePerSeconds);
    t.Event("OnFireEmit", &F::OnFireEmit);
    t.Operation("Emit", &F::Emit);
}
