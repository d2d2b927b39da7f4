#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "engine/core/scene_event.h"

namespace Vortanix {

/// The one health component of the player's car and of every enemy: current and maximum health,
/// damage, healing, poison and regeneration, with notifications for every change.
class HealthController : public engine::Component {
public:
    /// Receives damage instead of health while anyone listens (the shield).
    using DamageDelegate = std::function<void(float damage)>;

    float health = 100;
    float healthRegenPeriod = 10;
    float healthRegenPercent = 0;
    engine::SceneEvent<> onKilled;
    engine::SceneEvent<float> onHealthChanged;
    engine::Event<float> OnHealthChanged;
    engine::Event<> OnDamage;
    engine::Event<> OnKilled;
    engine::Event<float> OnDamageParam;
    engine::Vec3 shootOffset{0};
    bool isLocked = false;
    engine::Event<float> DamageBypass;

    void Damage(float damage);
    void Kill();
    void Restore(float restore);
    void Revive();
    void IncreaseHealth(float percentageIncrease);
    void IncreaseHealthRegen(float percentage);
    void FactorHealth(float h);
    void GivePoison(float damagePercentagePerSeconds, float duration);
    bool IsDead() const { return health <= 0; }
    engine::Vec3 GetTargetPosition() const;
    void Lock() { isLocked = true; }
    void Unlock() { isLocked = false; }
    bool IsLocked() const { return isLocked; }
    std::string GetHealthString() const;
    float HealthRatio() const { return health / _initialHealth; }
    float InitialHealth() const { return _initialHealth; }

    void OnCreated() override;
    void OnFrame() override;

private:
    engine::Routine Poison(float rate, float duration);

    float _initialHealth = 100;
    float _regenTimer = 0;
    engine::RoutineHandle _poison;
};

}  // namespace Vortanix
