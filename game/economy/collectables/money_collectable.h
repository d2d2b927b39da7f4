#pragma once
#include "game/economy/collectables/collectable.h"

namespace Vortanix {

/// A coin: on reaching the car it adds `value` to the player's money, once.
class MoneyCollectable : public Collectable {
public:
    float value = 10;

    void Collect() override;
    /// Credits `value` through the core manager.
    void EarnMoney();

protected:
    void OnDespawn() override;

private:
    engine::Connection _effect;
};

}  // namespace Vortanix
