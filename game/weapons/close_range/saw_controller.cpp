/*
 * Drives a row of saw set-ups from the events of the WeaponController on the same object.
 * OnCreated hides every set-up, checks its wiring and subscribes; from then on the handlers work
 * on whichever set-up _currentSawIndex selects. Activation shows or hides it, pause and continue
 * switch its spinners, and upgrades move the index or raise the damage. Hits are reported to the
 * weapon statistics through the damagers' own events.
 */
#include "game/weapons/close_range/saw_controller.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/enemies/cars/car_trigger_damager.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "game/vehicle/weapon_type.h"
#include "game/weapons/close_range/rotate_around.h"
#include "game/weapons/weapon_stats.h"

void SawController::OnCreated() {
    _weaponController.Reset(GetComponent<WeaponController>());
    // Hidden set-ups are included, so a Damage upgrade also reaches saws that have not been shown
    // yet and carries over when a Bigger upgrade reveals them.
    _damagers = Owner().GetComponentsInChildren<Vortanix::CarTriggerDamager>(true);
    WeaponController* weapon = _weaponController.Get();
    if (!weapon) {
        engine::Log::Error(fmt::format("SawController on \"{}\" has no WeaponController on its object "
                                       "(_weaponController); the saws stay off",
                                       Owner().Name()));
        _broken = true;
    }
    if (saws.empty() || !saws[0]) {
        engine::Log::Error(fmt::format("SawController on \"{}\" has an empty saws list; the saws stay off", Owner().Name()));
        _broken = true;
    }
    for (std::size_t i = 0; i < saws.size(); ++i)
        if (engine::SceneObject* saw = saws[i].Get()) saw->SetActive(false);
    if (_broken) {
        Owner().SetActive(false);
        // The weapon may be switched on again later; a broken set-up answers by turning its object
        // straight back off.
        if (weapon) _connections.emplace_back(weapon->OnActivated.Connect([this](bool on) {
            if (on) Owner().SetActive(false);
        }));
        return;
    }
    _connections.emplace_back(weapon->OnActivated.Connect([this](bool active) { OnActivated(active); }));
    _connections.emplace_back(weapon->OnUpgrade.Connect([this](const auto& u) { OnUpgrade(u); }));
    _connections.emplace_back(weapon->WeaponPaused.Connect([this] { SetSpinning(false); }));
    _connections.emplace_back(weapon->WeaponContinue.Connect([this] { SetSpinning(true); }));
    engine::World& world = GetWorld();
    // The hit handlers hold a Ref and test it, so a hit reported after this controller is gone
    // records nothing.
    engine::Ref<SawController> self(this);
    for (Vortanix::CarTriggerDamager* damager : _damagers)
        _connections.emplace_back(damager->OnDamageDealt.Connect([self, &world](Vortanix::HealthController&, bool killed) {
            if (self && Vortanix::WeaponStats::OnPlayerCar(*self))
                Vortanix::WeaponStats::Of(world).RecordHit(static_cast<int>(Vortanix::WeaponType::SideSaw), killed);
        }));
    // A weapon that is already working raised its activation before the subscription above, so the
    // first saw is shown by hand.
    if (weapon->IsWorking()) OnActivated(true);
}

void SawController::OnDestroyed() { _connections.clear(); }

engine::SceneObject* SawController::CurrentSaw() const {
    // An index outside the list and an empty entry both give null, which is why the callers test
    // the result.
    if (_currentSawIndex < 0 || _currentSawIndex >= static_cast<int>(saws.size())) return nullptr;
    return saws[static_cast<std::size_t>(_currentSawIndex)].Get();
}

void SawController::OnActivated(bool active) {
    if (engine::SceneObject* saw = CurrentSaw()) saw->SetActive(active);
}

void SawController::SetSpinning(bool spinning) {
    if (engine::SceneObject* saw = CurrentSaw())
        for (RotateAround* spinner : saw->GetComponentsInChildren<RotateAround>(true)) spinner->SetEnabled(spinning);
}

void SawController::OnUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade) {
    switch (upgrade.weaponUpgradeType) {
        case Vortanix::Consumables::Bigger: {
            // With three set-ups the last index is 2, and 2 + 1 >= 3 refuses the upgrade with the
            // index unchanged.
            if (_currentSawIndex + 1 >= static_cast<int>(saws.size())) {
                engine::Log::Error("No more saws to upgrade");
                return;
            }
            // The old set-up is hidden before the index moves, because CurrentSaw reads that
            // index; the other way round both would stay visible.
            if (engine::SceneObject* saw = CurrentSaw()) saw->SetActive(false);
            ++_currentSawIndex;
            if (engine::SceneObject* saw = CurrentSaw()) saw->SetActive(true);
            break;
        }
        case Vortanix::Consumables::Damage:
            // The value is a fraction of the present damage, so upgrades compound: 10 with 0.2
            // becomes 12, then 14.4.
            for (Vortanix::CarTriggerDamager* damager : _damagers)
                damager->damagePerTrigger += damager->damagePerTrigger * upgrade.value;
            break;
        default:
            engine::Log::Error("Invalid upgrade type");
            break;
    }
}

// Uses the same bound as OnUpgrade, so a Bigger upgrade is accepted just while a further set-up
// exists.
bool SawController::AcceptsUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade) const {
    if (upgrade.weaponUpgradeType == Vortanix::Consumables::Bigger)
        return _currentSawIndex + 1 < static_cast<int>(saws.size());
    return upgrade.weaponUpgradeType == Vortanix::Consumables::Damage;
}

ENGINE_TYPE(SawController, "SawController") { t.Field("saws", &SawController::saws); }
