#pragma once
#include "game/economy/collectables/collectable.h"

namespace Vortanix {

/// A health pack: on reaching the car it restores `lifeValue` health, once.
class LifeCollectable : public Collectable {
public:
    float lifeValue = 10;

    void Collect() override;
    /// Restores `lifeValue` to the player's car, unless the car is dead.
    void RestoreLife();

protected:
    void OnDespawn() override;

private:
    engine::Connection _effect;
};

}  // namespace Vortanix
