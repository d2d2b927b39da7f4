#pragma once
#include "engine/core/math.h"

namespace Vortanix {

/// Where an enemy's death drops go: coins, health packs and magnets. The spawner registers itself while
/// it exists; without one, nothing drops.
class ICollectableSpawner {
public:
    virtual ~ICollectableSpawner() {
        if (_current == this) _current = nullptr;
    }
    virtual void SpawnMoney(engine::Vec3 position, int numberOfMoney, float moneyValue) = 0;
    virtual void SpawnHealth(engine::Vec3 position, float value) = 0;
    virtual void SpawnMagnet(engine::Vec3 position) = 0;

    /// The registered spawner, null when the scene has none.
    static ICollectableSpawner* Current() { return _current; }
    /// Makes `spawner` the current one (null clears); a spawner unregisters itself when destroyed.
    static void Register(ICollectableSpawner* spawner) { _current = spawner; }

private:
    static inline ICollectableSpawner* _current = nullptr;
};

}  // namespace Vortanix
