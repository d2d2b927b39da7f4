/*
 * Runs a shield that alternates between up and down. Raise diverts the car's damage to
 * DamageShield and grows the dome; a diverted hit or a bullet on the trigger leads to Break, which
 * sets off the explosion and calls Lower. Lower ends the diversion, announces the recovery time
 * and shrinks the dome, after which OnFrame counts until it can call Raise again. _isActive
 * separates the two states, and switching the weapon on or off enters them directly.
 */
#include "game/weapons/close_range/shield_controller.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/scene/instantiate.h"
#include "engine/tween/shortcuts.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "game/vehicle/weapon_type.h"
#include "game/weapons/area/explosion.h"
#include "game/weapons/guns/bullet_controller.h"
#include "game/weapons/weapon_stats.h"

namespace {
/// Seconds of the dome's grow, shrink and ripple.
constexpr float kDomeTween = 0.25f;
}  // namespace

void ShieldController::OnCreated() {
    _weaponController.Reset(GetComponent<WeaponController>());
    // The health is optional here: without one the shield still rises and stops bullets, but there
    // is no damage to divert.
    _health.Reset(GetComponentInParent<Vortanix::HealthController>());
    WeaponController* weapon = _weaponController.Get();
    if (!weapon) {
        engine::Log::Error(fmt::format("ShieldController on \"{}\" has no WeaponController on its object "
                                       "(_weaponController); the shield stays down",
                                       Owner().Name()));
        // Leaves before subscribing; OnFrame also returns without a weapon, so nothing raises the
        // shield by itself.
        return;
    }
    _connections.emplace_back(weapon->OnActivated.Connect([this](bool active) { OnActivated(active); }));
    _connections.emplace_back(weapon->OnUpgrade.Connect([this](const auto& u) { OnUpgrade(u); }));
    // Hidden before the check below, since Raise may show it again straight away.
    if (engine::SceneObject* d = dome.Get()) d->SetActive(false);
    if (weapon->IsWorking()) Raise();
}

void ShieldController::OnDestroyed() {
    _bypass.Disconnect();
    _connections.clear();
}

void ShieldController::OnActivated(bool active) {
    if (active) {
        // Drops time left over from a recovery that was cut short when the weapon went off.
        _timer = 0;
        Raise();
    } else {
        Lower();
    }
}

void ShieldController::Raise() {
    // Keeps a second call from repeating the event and restarting the dome's growth while the
    // shield is up.
    if (_isActive) return;
    onShieldActivated.Invoke();
    if (Vortanix::HealthController* health = _health.Get())
        _bypass = health->DamageBypass.Connect([this](float damage) { DamageShield(damage); });
    _isActive = true;
    if (engine::SceneObject* d = dome.Get()) {
        d->SetActive(true);
        engine::Transform& t = d->GetTransform();
        // A shrink still running from Lower would otherwise finish later and hide the dome that
        // has just risen.
        engine::tween::DoKill(t);
        t.SetLocalScale(engine::Vec3(0.01f));
        engine::tween::DoScale(t, 1.f, kDomeTween);
    }
}

void ShieldController::Lower() {
    onShieldDeactivated.Invoke();
    _bypass.Disconnect();
    // Hands listeners the same duration that OnFrame counts to, with any FasterReload upgrades
    // already in it.
    if (WeaponController* weapon = _weaponController.Get()) weapon->CounterStarted.Raise(shieldRecoverTime);
    _isActive = false;
    if (engine::SceneObject* d = dome.Get()) {
        engine::Transform& t = d->GetTransform();
        engine::tween::DoKill(t);
        // The tween ends 0.25 s later, when the dome may be gone, so it holds a Ref and tests it
        // before hiding.
        engine::Ref<engine::SceneObject> held(d);
        engine::tween::DoScale(t, 0.01f, kDomeTween).OnComplete([held] {
            if (held) held->SetActive(false);
        });
    }
}

void ShieldController::OnFrame() {
    WeaponController* weapon = _weaponController.Get();
    // Time counts just while the shield is down and the weapon works. The timer stands at 0 while
    // the shield is up, so a recovery starts from the moment of the break.
    if (_isActive || !weapon || !weapon->IsWorking()) return;
    _timer += GetWorld().GetTime().DeltaTime();
    if (_timer >= shieldRecoverTime) {
        _timer = 0;
        Raise();
    }
}

// The amount plays no part: a hit of 1 and a hit of 500 both break the shield.
void ShieldController::DamageShield(float) { Break(); }

void ShieldController::Break() {
    if (!_isActive) return;
    if (!explosionTemplate.Empty()) {
        // The blast is created in the world without a parent, at the shield's position, so it does
        // not move along with the car.
        engine::SceneObject* blast = engine::Instantiate(GetWorld(), explosionTemplate, GetTransform().Position(),
                                                         engine::Quat(1, 0, 0, 0), nullptr);
        auto* explosion = blast ? blast->GetComponent<Explosion>() : nullptr;
        if (blast && !explosion)
            engine::Log::Error(fmt::format("ShieldController on \"{}\": explosionTemplate \"{}\" has no Explosion",
                                           Owner().Name(), explosionTemplate.path));
        if (explosion && Vortanix::WeaponStats::OnPlayerCar(*this)) {
            engine::World& world = GetWorld();
            // The handler captures the world and not the shield, as the kill count needs nothing
            // from the shield once the blast is running.
            explosion->OnDamageDealt.Connect([&world](Vortanix::HealthController&, bool killed) {
                Vortanix::WeaponStats::Of(world).RecordHit(static_cast<int>(Vortanix::WeaponType::Shield), killed);
            });
        }
    }
    Lower();
}

void ShieldController::OnTriggerEnter(engine::physics::Collider& other) {
    if (!_isActive || !other.Owner().CompareTag("Bullet")) return;
    auto* bullet = other.Owner().GetComponentInParent<GunModule::BulletController>();
    // Bullets marked shieldIgnore pass through and leave the shield up.
    if (!bullet || bullet->shieldIgnore) return;
    if (engine::render::ParticleSystem* fx = hitParticle.Get()) {
        fx->GetTransform().SetPosition(other.Owner().GetTransform().Position());
        fx->Play();
    }
    // This marks the bullet as spent, so if it also touches the car in the same step its own
    // trigger handler does no damage.
    bullet->DeSpawn(0, false);
    Break();
}

void ShieldController::OnUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade) {
    // The value is a factor, so below 1 it shortens the wait: 5 s with 0.8 gives 4 s, then 3.2 s.
    // A recovery in progress is measured against the new time too.
    if (upgrade.weaponUpgradeType == Vortanix::Consumables::FasterReload) shieldRecoverTime *= upgrade.value;
}

bool ShieldController::AcceptsUpgrade(const Vortanix::Consumables::WeaponUpgrade& upgrade) const {
    return upgrade.weaponUpgradeType == Vortanix::Consumables::FasterReload;
}

ENGINE_TYPE(ShieldController, "ShieldController") {
    using S = ShieldController;
    t.Field("hitParticle", &S::hitParticle).Field("shieldRecoverTime", &S::shieldRecoverTime);
    t.Field("explosionTemplate", &S::explosionTemplate).Field("onShieldActivated", &S::onShieldActivated);
    t.Field("onShieldDeactivated", &S::onShieldDeactivated).Field("dome", &S::dome);
    t.Operation("DamageShield", &S::DamageShield);
}
