#pragma once
#include <cstdint>

#include "engine/core/asset_refs.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/economy/collectables/collectable.h"

namespace engine::render {
class ParticleSystem;
}

namespace Vortanix {

/// A magnet: touched by the car it pulls coins and/or health packs (never other magnets) into the car,
/// then hovers above the car for `followTime` seconds and shrinks away. It is never marked collected:
/// each new touch pulls again.
class MagnetCollectable : public Collectable {
public:
    bool collectMoney = false;
    bool collectHealth = false;
    /// Pull only what lies within `magnetRange` on `collectableLayer`; otherwise every pick-up in the scene.
    bool useRange = false;
    float followTime = 5;
    float magnetRange = 10;
    /// Hover height above the car.
    float upOffset = 5;
    std::uint32_t collectableLayer = 0;
    engine::Ref<engine::render::ParticleSystem> onCollectParticle;

    void Collect() override;

protected:
    void OnDespawn() override;

private:
    void Sweep();
    engine::Routine Hover();

    bool _counted = false;
};

}  // namespace Vortanix
