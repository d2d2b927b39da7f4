/*
 * Shows a number of ball-and-rope set-ups while the weapon is on and applies upgrades to them.
 * OnCreated hides each set-up, finds the damager under it, links that damager's hits to the weapon
 * statistics and then subscribes to the weapon. After that OnActivated derives every rope's
 * visibility from _numberOfActiveRopes, while OnUpgrade changes that count or the damagers
 * themselves. The rope list and the damager list share their indices.
 */
#include "game/weapons/close_range/wreck_ball_controller.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/enemies/cars/car_collider_damager.h"
#include "game/vehicle/weapon_controller.h"
#include "game/vehicle/weapon_type.h"
#include "game/weapons/weapon_stats.h"

void WreckBallController::OnCreated() {
    _weaponController.Reset(GetComponent<WeaponController>());
    WeaponController* weapon = _weaponController.Get();
    bool broken = false;
    if (!weapon) {
        // Both wiring checks run before anything is given up, so one start logs every missing
        // piece.
        engine::Log::Error(fmt::format("WreckBallController on \"{}\" has no WeaponController on its object "
                                       "(_weaponController); the ball stays off",
                                       Owner().Name()));
        broken = true;
    }
    if (ballRopes.empty() || !ballRopes[0]) {
        engine::Log::Error(
            fmt::format("WreckBallController on \"{}\" has an empty ballRopes list; the ball stays off", Owner().Name()));
        broken = true;
    }
    engine::World& world = GetWorld();
    // The hit handlers test this Ref, so a ball that outlives the controller records nothing.
    engine::Ref<WreckBallController> self(this);
    for (std::size_t i = 0; i < ballRopes.size(); ++i) {
        engine::SceneObject* rope = ballRopes[i].Get();
        // Inactive children are searched as well, so a set-up saved as hidden still yields its
        // damager.
        auto* damager = rope ? rope->GetComponentInChildren<Vortanix::CarColliderDamager>(true) : nullptr;
        if (rope && !damager)
            engine::Log::Error(fmt::format("WreckBallController on \"{}\": ballRopes[{}] \"{}\" has no CarColliderDamager "
                                           "under it; that ball deals no damage",
                                           Owner().Name(), i, rope->Name()));
        // A null is stored for a rope without a damager to keep the indices in step; loops over
        // this list must therefore test each entry.
        _ballRopesDamagers.push_back(damager);
        if (rope) rope->SetActive(false);
        if (damager)
            _connections.emplace_back(damager->OnDamageDealt.Connect([self, &world](Vortanix::HealthController&, bool killed) {
                if (self && Vortanix::WeaponStats::OnPlayerCar(*self))
                    Vortanix::WeaponStats::Of(world).RecordHit(static_cast<int>(Vortanix::WeaponType::WreckBall), killed);
            }));
    }
    if (broken) {
        Owner().SetActive(false);
        if (weapon) _connections.emplace_back(weapon->OnActivated.Connect([this](bool on) {
            // With the wiring broken, each later switch-on of the weapon is undone by turning the
            // object off again.
            if (on) Owner().SetActive(false);
        }));
        return;
    }
    // Connected after the ropes are hidden and the damagers gathered, since both handlers work on
    // those lists.
    _connections.emplace_back(weapon->OnActivated.Connect([this](bool active) { OnActivated(active); }));
    _connections.emplace_back(weapon->OnUpgrade.Connect([this](const auto& u) { OnUpgrade(u); }));
    // An object that is already active may have missed the activation event, so its ropes are
    // shown here.
    if (Owner().ActiveInHierarchy()) OnActivated(true);
}

void WreckBallController::OnDestroyed() { _connections.clear(); }

void WreckBallController::OnActivated(bool active) {
    for (std::size_t i = 0; i < ballRopes.size(); ++i)
        if (engine::SceneObject* rope = ballRopes[i].Get())
            rope->SetActive(active && static_cast<int>(i) < _numberOfActiveRopes);
}

void WreckBallController::OnUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade) {
    switch (upgrade.weaponUpgradeType) {
        case Vortanix::Consumables::Damage:
            // Ropes that are not shown yet are raised too, so a second ball arrives with the
            // upgrades already bought. The value is a fraction: 0.2 adds a fifth of the present
            // range, and repeats compound.
            for (Vortanix::CarColliderDamager* damager : _ballRopesDamagers)
                if (damager) damager->damageRange += damager->damageRange * upgrade.value;
            break;
        case Vortanix::Consumables::MoreCount:
            // The count goes from 1 to 2 and no further; a second MoreCount upgrade is refused
            // here without changing anything.
            if (_numberOfActiveRopes > 1) {
                engine::Log::Error("MoreCount upgrade is not implemented for more than 2 ropes");
                return;
            }
            _numberOfActiveRopes = 2;
            if (ballRopes.size() > 1 && ballRopes[1]) {
                ballRopes[1]->SetActive(true);
            } else {
                engine::Log::Error(fmt::format("WreckBallController on \"{}\" has no second rope in ballRopes for "
                                               "MoreCount",
                                               Owner().Name()));
            }
            break;
        case Vortanix::Consumables::Bigger:
            for (Vortanix::CarColliderDamager* damager : _ballRopesDamagers)
                if (damager) {
                    engine::Transform& t = damager->GetTransform();
                    // Here the value is a plain factor, unlike for Damage: 1.5 makes the ball half
                    // as large again, while 0.2 would shrink it to a fifth.
                    t.SetLocalScale(t.LocalScale() * upgrade.value);
                }
            break;
        default:
            break;
    }
}

bool WreckBallController::AcceptsUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade) const {
    switch (upgrade.weaponUpgradeType) {
        case Vortanix::Consumables::Damage:
        case Vortanix::Consumables::Bigger:
            return true;
        case Vortanix::Consumables::MoreCount:
            // Offered while one rope is in use and the list has a second entry; the entry itself
            // is not tested for being empty.
            return _numberOfActiveRopes < 2 && ballRopes.size() > 1;
        default:
            return false;
    }
}

ENGINE_TYPE(WreckBallController, "WreckBallController") { t.Field("ballRopes", &WreckBallController::ballRopes); }
