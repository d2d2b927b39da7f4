/*
 * Keeps an object's current health and its maximum and tells listeners when they change. Loss
 * enters through Damage, which hands over to Kill at zero; poison is a routine that calls Damage
 * frame by frame, and regeneration runs on a timer in OnFrame. Healing is capped at
 * _initialHealth, which OnCreated takes from the authored health and the scaling methods move.
 */
#include "game/enemies/health/health_controller.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace Vortanix {

void HealthController::OnCreated() {
    _initialHealth = health;
    onHealthChanged.Invoke(health / health);
}

void HealthController::Damage(float damage) {
    if (health <= 0) return;
    // A listener takes the whole hit: health stays as it is, and neither OnDamage nor
    // OnHealthChanged is raised.
    if (DamageBypass.ListenerCount() > 0) {
        DamageBypass.Raise(damage);
        return;
    }
    health -= damage;
    if (health <= 0) {
        health = 0;
        // The killing hit is reported by Kill's events alone; OnDamage is raised only for hits
        // that leave health above zero.
        Kill();
        return;
    }
    float ratio = HealthRatio();
    onHealthChanged.Invoke(ratio);
    OnHealthChanged.Raise(ratio);
    OnDamage.Raise();
    OnDamageParam.Raise(damage);
}

void HealthController::Kill() {
    health = 0;
    onHealthChanged.Invoke(0);
    onKilled.Invoke();
    OnHealthChanged.Raise(0);
    OnKilled.Raise();
}

void HealthController::Restore(float restore) {
    health = std::min(health + restore, _initialHealth);
    float ratio = HealthRatio();
    onHealthChanged.Invoke(ratio);
    OnHealthChanged.Raise(ratio);
}

void HealthController::Revive() {
    health = _initialHealth;
    onHealthChanged.Invoke(1);
    OnHealthChanged.Raise(1);
}

void HealthController::IncreaseHealth(float percentageIncrease) {
    // Current and maximum health grow by the same amount: 50 of 100 with 0.2 becomes 70 of 120.
    float amount = std::clamp(percentageIncrease, 0.f, 1.f) * _initialHealth;
    health += amount;
    _initialHealth += amount;
    onHealthChanged.Invoke(HealthRatio());
}

void HealthController::IncreaseHealthRegen(float percentage) {
    healthRegenPercent = std::clamp(healthRegenPercent + percentage, 0.f, 1.f);
}

void HealthController::FactorHealth(float h) {
    health *= h;
    // What the scaling leaves becomes the new maximum: 80 of 100 with factor 1.5 ends as 120 of
    // 120, and a factor of 1 makes the current health the maximum.
    _initialHealth = health;
    onHealthChanged.Invoke(1);
}

void HealthController::GivePoison(float damagePercentagePerSeconds, float duration) {
    // A new dose replaces the running one, so poison does not stack.
    _poison.Stop();
    _poison = StartRoutine(Poison(damagePercentagePerSeconds, duration));
}

engine::Routine HealthController::Poison(float rate, float duration) {
    float elapsed = 0;
    const engine::Time& time = GetWorld().GetTime();
    while (elapsed < duration) {
        // The rate is in health points per second: 5 for 2 seconds takes about 10. Going through
        // Damage lets a DamageBypass listener take poison too.
        Damage(rate * time.DeltaTime());
        elapsed += time.DeltaTime();
        co_await engine::NextFrame{};
    }
    _poison = {};
}

void HealthController::OnFrame() {
    _regenTimer += GetWorld().GetTime().DeltaTime();
    if (_regenTimer > healthRegenPeriod) {
        _regenTimer = 0;
        // Each period adds a share of the maximum: 0.05 of 100 gives 5 points.
        health = std::clamp(health + _initialHealth * healthRegenPercent, 0.f, _initialHealth);
        onHealthChanged.Invoke(HealthRatio());
    }
}

engine::Vec3 HealthController::GetTargetPosition() const { return Owner().GetTransform().Position() + shootOffset; }

std::string HealthController::GetHealthString() const { return fmt::format("{}/{}", health, _initialHealth); }

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::HealthController, "Vortanix.HealthController") {
    using H = Vortanix::HealthController;
    t.Field("health", &H::health).Field("healthRegenPeriod", &H::healthRegenPeriod);
    t.Field("healthRegenPercent", &H::healthRegenPercent).Field("onKilled", &H::onKilled);
    t.Field("onHealthChanged", &H::onHealthChanged).Field("shootOffset", &H::shootOffset);
    t.Event("OnHealthChanged", &H::OnHealthChanged).Event("OnDamage", &H::OnDamage).Event("OnKilled", &H::OnKilled);
    t.Event("OnDamageParam", &H::OnDamageParam);
    t.Operation("Kill", &H::Kill).Operation("Revive", &H::Revive).Operation("Damage", &H::Damage);
    t.Operation("Restore", &H::Restore);
}
