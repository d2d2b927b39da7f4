#pragma once
#include "engine/core/event.h"
#include "game/core/singleton.h"

namespace Core::Managers {

/// Money earned within the current level (not stored) and the end-of-game haptics.
class GameManager : public Helpers::Singleton<GameManager> {
public:
    float LevelMoney() const { return _levelMoney; }
    /// Stores the value and raises OnLevelMoneyChanged with it.
    void SetLevelMoney(float value);

    /// Debug controls: time scale +/- 1, physics step = time scale x 0.02 s.
    void IncreaseTimeScale();
    void DecreaseTimeScale();

    void OnFirstFrame() override;

private:
    void OnWin();
    void OnLost();
    void ApplyTimeScale(float scale);

    float _levelMoney = 0;
    engine::ScopedConnection _win, _lost;
};

}  // namespace Core::Managers
