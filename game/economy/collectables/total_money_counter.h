#pragma once
#include "engine/core/event.h"
#include "game/core/singleton.h"

namespace Vortanix {

/// The lifetime tally of money earned, stored under "TotalMoney": every rise of the balance adds to it;
/// falls (deposits at the garage) never take from it. The balance at creation is only the starting
/// point: it was counted when it was earned, so a new counter (every launch, every scene load) adds
/// nothing for it.
class TotalMoneyCounter : public Helpers::Singleton<TotalMoneyCounter> {
public:
    /// The stored tally.
    float TotalMoney() const;
    void SetTotalMoney(float value);

    void OnCreated() override;
    void OnDestroyed() override;

private:
    void HandleMoneyChanged(float money);

    float _lastMoney = 0;
    engine::ScopedConnection _moneyChanged;
};

}  // namespace Vortanix
