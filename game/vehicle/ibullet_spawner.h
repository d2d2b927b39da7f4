#pragma once
#include <functional>

#include "engine/core/event.h"

namespace Vortanix {

/// A spawned bullet as the car it was fired from sees it.
class ISpawnedBullet {
public:
    virtual ~ISpawnedBullet() = default;
    /// Shields let the bullet through (the player's car sets it on its own bullets).
    virtual void SetShieldIgnore(bool ignore) = 0;
};

/// A weapon that spawns bullets (the guns). The player's car marks its own bullets through it; an
/// interface, so that the car does not depend on the weapons mounted on it.
class IBulletSpawner {
public:
    virtual ~IBulletSpawner() = default;
    /// Calls `listener` with every bullet spawned from now on, until the connection is cut.
    virtual engine::Connection ConnectBulletSpawned(std::function<void(ISpawnedBullet&)> listener) = 0;
};

}  // namespace Vortanix
