#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/pool/ipoolable.h"

namespace engine::render {
class ParticleSystem;
}

namespace Vortanix {

class HealthController;

/// Smoke from a badly damaged car: `smoke` plays while the health ratio of the car (the health on this
/// object or above) is below `smokeHealth`, wrecks included, and stops when it heals above it or the
/// car is reused from the object pool.
class CarDamageSmoke : public engine::Component, public engine::pool::IPoolable {
public:
    engine::Ref<engine::render::ParticleSystem> smoke;
    /// Health ratio below which the car smokes.
    float smokeHealth = 0.35f;

    bool IsSmoking() const { return _smoking; }

    void OnCreated() override;
    void OnDestroyed() override;
    void OnSpawned() override;

private:
    void Apply(float ratio);

    // Plain pointers: parts of this car, whose handles the pool renews when it reuses the car.
    engine::render::ParticleSystem* _smoke = nullptr;
    HealthController* _health = nullptr;
    engine::Connection _healthChanged;
    bool _smoking = false;
};

}  // namespace Vortanix
