#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Vortanix {

/// Punches its object's scale whenever the player's money rises (the money display).
class MoneyEarnPunch : public engine::Component {
public:
    float punchScale = 0.03f;
    float punchDuration = 0.5f;
    float previousMoney = 0;

    void OnCreated() override;
    void OnDestroyed() override;

private:
    void HandleMoneyChanged(float money);

    engine::ScopedConnection _moneyChanged;
};

}  // namespace Vortanix
