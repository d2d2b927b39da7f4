#include "game/weapons/guns/gun_controller.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/pool/object_pool.h"
#include "game/economy/cheats/god_manager.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "game/weapons/guns/bullet_controller.h"
#include "game/weapons/guns/turret_controller.h"
#include "game/weapons/weapon_stats.h"

namespace Vortanix {
namespace {

/// Float sums of physics steps land a hair either side of a whole interval; a shot due within this
/// much of now fires now, so 25 steps of 0.02 s make half a second.
constexpr float kClockSlack = 1e-5f;

}  // namespace

void GunController::OnFirstFrame() {
    if (GodManager::NoGuns()) GetWorld().Destroy(Owner());
}

void GunController::OnCreated() {
    engine::World& world = GetWorld();
    WeaponStats::Of(world);
    _bulletParent.Reset(&world.CreateObject(Owner().Name() + "_bullet_parent", nullptr, &Owner().GetScene()));
    _weaponController.Reset(GetComponent<::WeaponController>());
    if (::WeaponController* weapon = _weaponController.Get()) {
        _weaponConnections.push_back(weapon->OnActivated.Connect([this](bool active) { SetEnabled(active); }));
        _weaponConnections.push_back(weapon->WeaponPaused.Connect([this] { SetEnabled(false); }));
        _weaponConnections.push_back(weapon->WeaponContinue.Connect([this] { SetEnabled(true); }));
        _weaponConnections.push_back(
            weapon->OnUpgrade.Connect([this](const Consumables::WeaponUpgrade& u) { ApplyUpgrade(u); }));
    }
    _parentCarController.Reset(GetComponentInParent<::RCarController>());
    CheckFields();
    UpdateActiveGunTransform();
}

void GunController::OnDestroyed() {
    for (auto& c : _weaponConnections) c.Disconnect();
    if (engine::SceneObject* parent = _bulletParent.Get()) GetWorld().Destroy(*parent);
}

void GunController::CheckFields() {
    const std::string who = fmt::format("GunController on \"{}\"", Owner().Name());
    if (!_weaponController)
        engine::Log::Warning(who + " has no WeaponController on its object (_weaponController); no rig switches it");
    if (!GetComponent<TurretController>())
        engine::Log::Warning(who + " has no TurretController on its object; nothing aims it or switches its firing on");
    if (aimTags.empty())
        engine::Log::Warning(who + " has empty aimTags; its bullets hit nothing and no turret sees a target for it");
    if (bulletTemplate.Empty()) {
        engine::Log::Error(who + " has no bulletTemplate; it does not fire");
        _badTemplate = true;
    }
    bulletParameters.Sanitize(who);
    SanitizeRates();
}

void GunController::SanitizeRates() {
    const std::string who = fmt::format("GunController on \"{}\"", Owner().Name());
    // A period of zero would fire on every step without end; fall back to the field's default.
    auto positive = [&](float& value, float fallback, const char* field) {
        if (std::isfinite(value) && value > 0) return;
        engine::Log::Warning(fmt::format("{} has a non-positive {} ({}); using {}", who, field, value, fallback));
        value = fallback;
    };
    positive(fireRate, 1, "fireRate");
    positive(fireDelay, 1, "fireDelay");
    if (!(std::isfinite(burstDelay) && burstDelay >= 0)) {
        engine::Log::Warning(fmt::format("{} has a negative burstDelay ({}); using 0", who, burstDelay));
        burstDelay = 0;
    }
    if (burstFireCount < 1) {
        engine::Log::Warning(fmt::format("{} has a burstFireCount below 1 ({}); using 1", who, burstFireCount));
        burstFireCount = 1;
    }
    if (multiBulletCount < 1) {
        engine::Log::Warning(fmt::format("{} has a multiBulletCount below 1 ({}); using 1", who, multiBulletCount));
        multiBulletCount = 1;
    }
    if (!(std::isfinite(multiBulletFireDelay) && multiBulletFireDelay >= 0)) {
        engine::Log::Warning(
            fmt::format("{} has a negative multiBulletFireDelay ({}); using 0", who, multiBulletFireDelay));
        multiBulletFireDelay = 0;
    }
}

void GunController::SetFireStatus(bool value) {
    if (value == _isFiring) return;
    _isFiring = value;
    _timer = 0;
}

void GunController::OnPhysicsStep() {
    if (_isFiring) Tick(GetWorld().GetTime().DeltaTime());
}

void GunController::Tick(float dt) {
    _timer += dt;
    if (!burstFire) {
        const float period = FireFrequency();
        if (_timer + kClockSlack >= period) {
            _timer -= period;
            Fire();
            CounterStarted(period);
        }
        return;
    }
    if (_burstCounter < burstFireCount) {
        if (_timer + kClockSlack >= fireDelay) {
            _timer -= fireDelay;
            Fire();
            ++_burstCounter;
            CounterStarted(fireDelay);
        }
    } else if (_timer + kClockSlack >= burstDelay) {
        _timer -= burstDelay;
        _burstCounter = 0;
    }
}

void GunController::CounterStarted(float duration) {
    if (::WeaponController* weapon = _weaponController.Get()) weapon->CounterStarted.Raise(duration);
}

void GunController::Fire() { Fire(GetActiveGunTransform().Forward()); }

void GunController::Fire(engine::Vec3 lookDirection) {
    if (_badTemplate) return;
    engine::Transform& model = GetActiveGunTransform();
    ::RCarController* rig = _parentCarController.Get();
    const engine::Vec3 initialVelocity = rig ? rig->GetVelocity() : model.Forward();
    const int n = multiBulletCount;
    const float g = multiBulletGap;
    const float start = (n % 2 == 0 ? g / 2 : 0.f) + g * static_cast<float>((n - 1) / 2);
    const engine::Vec3 muzzle = model.TransformPoint(_muzzlePoint) - model.Position();
    const engine::Quat rotation = engine::math::LookRotation(lookDirection);
    const float stepTime = GetWorld().GetTime().FixedDeltaTime();
    for (int i = 0; i < n && !_badTemplate; ++i) {
        const engine::Vec3 point = model.Position() + model.Right() * (g * static_cast<float>(i) - start) + muzzle;
        SpawnBullet(i, point, rotation, initialVelocity, stepTime);
    }
    if (logOnFire) {
        const int type = _weaponController ? static_cast<int>(_weaponController->weaponType) : 0;
        engine::Log::Info(fmt::format("{} fired. Damage: {} # of shot: {}", WeaponStats::WeaponName(type),
                                      bulletParameters.damage, multiBulletCount));
    }
    onFire.Invoke();
}

void GunController::SpawnBullet(int index, engine::Vec3 point, engine::Quat rotation, engine::Vec3 initialVelocity,
                                float stepTime) {
    auto& pool = GetWorld().Service<engine::pool::ObjectPool>();
    engine::SceneObject* object = pool.Spawn(bulletTemplate, point, rotation, BulletParent());
    if (!object) {
        engine::Log::Error(fmt::format("GunController on \"{}\" cannot make its bulletTemplate \"{}\"; it stops firing",
                                       Owner().Name(), bulletTemplate.path));
        _badTemplate = true;
        return;
    }
    auto* bullet = object->GetComponent<GunModule::BulletController>();
    if (!bullet) {
        engine::Log::Error(
            fmt::format("GunController on \"{}\": bulletTemplate \"{}\" has no BulletController; it stops firing",
                        Owner().Name(), bulletTemplate.path));
        pool.Despawn(*object);
        _badTemplate = true;
        return;
    }
    bullet->Initialize();
    OnBulletSpawned.Raise(*bullet);
    const float delay = multiBulletFireDelay * static_cast<float>(index);
    bullet->FireBullet(bulletParameters.Clone(), point + initialVelocity * (stepTime + delay), initialVelocity,
                       GetActiveTarget(), delay);
    bullet->interactableTags = aimTags;
    if (CountsStats()) {
        const int type = static_cast<int>(_weaponController->weaponType);
        bullet->SetStatsWeapon(type);
        WeaponStats::Of(GetWorld()).RecordShots(type, 1);
    } else {
        bullet->SetStatsWeapon(-1);
    }
}

bool GunController::CountsStats() {
    ::RCarController* rig = _parentCarController.Get();
    if (!rig || !_weaponController || !PlayerController::Exists()) return false;
    PlayerController* player = PlayerController::Instance();
    return player && player->RCarController() == rig;
}

HealthController* GunController::GetActiveTarget() const {
    HealthController* first = nullptr;
    for (const auto& ref : ActiveTargets) {
        HealthController* target = ref.Get();
        if (!target) continue;  // destroyed or back in the pool since the turret ranked it
        if (!bulletParameters.isDirigible) return target;
        if (!first) first = target;
        if (!target->isLocked) return target;
    }
    return first;
}

void GunController::FactorData(const WaveGunParameters& factors) {
    burstFire = factors.burstFire;
    fireRate *= factors.fireRateFactor;
    fireDelay *= factors.fireDelayFactor;
    burstDelay *= factors.burstDelayFactor;
    burstFireCount = engine::RoundHalfToEven(static_cast<double>(burstFireCount) * factors.burstFireCountFactor);
    bulletParameters.MultiplyWithFactor(factors.bulletFactors);
    SanitizeRates();
}

void GunController::ApplyUpgrade(const Consumables::WeaponUpgrade& upgrade) {
    switch (upgrade.weaponUpgradeType) {
        case Consumables::FireRate:
            fireRate += fireRate * upgrade.value;
            SanitizeRates();
            break;
        case Consumables::Damage:
            bulletParameters.damage += bulletParameters.damage * upgrade.value;
            break;
        case Consumables::MultiShot:
            if (multiBulletCount > 1) {
                engine::Log::Error("Multi shot upgrade is already applied");
                return;
            }
            multiBulletCount = 2;
            UpdateActiveGunTransform();
            break;
        default:
            break;
    }
}

bool GunController::AcceptsUpgrade(const Consumables::WeaponUpgrade& upgrade) const {
    switch (upgrade.weaponUpgradeType) {
        case Consumables::FireRate: return !burstFire;
        case Consumables::Damage: return true;
        case Consumables::MultiShot: return multiBulletCount <= 1;
        default: return false;
    }
}

engine::Transform& GunController::GetActiveGunTransform() const {
    const std::size_t index = static_cast<std::size_t>(multiBulletCount - 1);
    if (multiBulletCount >= 1 && modelsPerBulletCount.size() > index)
        if (engine::SceneObject* model = modelsPerBulletCount[index].Get()) return model->GetTransform();
    return GetTransform();
}

void GunController::UpdateActiveGunTransform() {
    for (std::size_t k = 0; k < modelsPerBulletCount.size(); ++k)
        if (engine::SceneObject* model = modelsPerBulletCount[k].Get())
            model->SetActive(static_cast<int>(k) == multiBulletCount - 1);
}

engine::Transform* GunController::BulletParent() const {
    engine::SceneObject* parent = _bulletParent.Get();
    return parent ? &parent->GetTransform() : nullptr;
}

std::string GunController::GetStats() {
    return fmt::format("Gun {}Damage: {}\nFire Rate: {}\nMulti Count: {}\n", Owner().Name(), bulletParameters.damage,
                       fireRate, multiBulletCount);
}

engine::Connection GunController::ConnectBulletSpawned(std::function<void(ISpawnedBullet&)> listener) {
    return OnBulletSpawned.Connect([listener = std::move(listener)](GunModule::BulletController& b) { listener(b); });
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::GunController, "Vortanix.GunController") {
    using G = Vortanix::GunController;
    t.Field("aimTags", &G::aimTags).Field("bulletParameters", &G::bulletParameters);
    t.Field("burstFire", &G::burstFire).Field("fireRate", &G::fireRate).Field("fireDelay", &G::fireDelay);
    t.Field("burstDelay", &G::burstDelay).Field("burstFireCount", &G::burstFireCount);
    t.Field("bulletTemplate", &G::bulletTemplate).Field("multiBulletCount", &G::multiBulletCount);
    t.Field("multiBulletGap", &G::multiBulletGap).Field("multiBulletFireDelay", &G::multiBulletFireDelay);
    t.Field("_muzzlePoint", &G::_muzzlePoint).Field("logOnFire", &G::logOnFire);
    t.Field("onFire", &G::onFire).Field("modelsPerBulletCount", &G::modelsPerBulletCount);
    t.Operation("Fire", static_cast<void (G::*)()>(&G::Fire));
    t.Operation("SetFireStatus", &G::SetFireStatus);
}
