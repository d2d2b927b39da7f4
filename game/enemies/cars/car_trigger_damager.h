#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"

namespace engine::render {
class ParticleSystem;
}

namespace Vortanix {

class HealthController;

/// A damaging volume on a car (a blade, a spiked bumper): every physics step another collider tagged as
/// one of `tagsToDamage` stays inside the trigger on this object, its health takes `damagePerTrigger`,
/// at most once per `damageCooldown` for each health, with sparks at the touching point and a push
/// away from the volume. Put it on the object that carries the trigger collider (not the car's root,
/// which also hears the car's other volumes).
class CarTriggerDamager : public engine::Component {
public:
    float damagePerTrigger = 2;
    std::vector<std::string> tagsToDamage;
    /// Least game time between two damages to one health. [Unit: s]
    float damageCooldown = 0.5f;
    /// Fired for every damage dealt.
    engine::SceneEvent<> onHit;
    /// Raised after damage to a health that was alive, with whether the hit killed it (the weapon
    /// counts its hits and kills by it).
    engine::Event<HealthController&, bool> OnDamageDealt;
    /// Played at the point of the struck collider nearest this volume (optional).
    engine::Ref<engine::render::ParticleSystem> sparkParticles;
    /// Push given to the struck body (a velocity change, wu/s).
    float damageForce = 100;
    /// Push level: no vertical part.
    bool supressYForce = false;

    void OnCreated() override;
    void OnTriggerStay(engine::physics::Collider& other) override;

private:
    struct Struck {
        engine::Ref<HealthController> health;
        double time;
    };
    bool InCooldown(const HealthController& health, double now) const;
    void Record(HealthController& health, double now);
    void Sparks(const engine::physics::Collider& other);
    void Push(const engine::physics::Collider& other);
    void ForgetOld(double now);

    /// Kept as a plain pointer: a part of this car, renewed as a handle when the pool reuses the car.
    engine::render::ParticleSystem* _sparks = nullptr;
    std::vector<Struck> _lastDamage;
};

}  // namespace Vortanix
