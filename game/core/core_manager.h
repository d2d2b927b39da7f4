#pragma once
#include <string>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/input/touch_input.h"
#include "game/core/istats.h"
#include "game/core/singleton.h"

namespace engine {
class SettingsStore;
}

namespace Managers {

/// The session: whether a game runs, how it starts, is won or lost, the level counter, the player's
/// money (both written through to the settings store), input gating and the smoothed frame time.
/// Every change is announced through the action manager's events.
class CoreManager : public Helpers::Singleton<CoreManager>, public Core::Interfaces::IStats {
public:
    static constexpr const char* LevelSaveKey = "game_level";
    static constexpr const char* MoneySaveKey = "main_money";

    bool autoSave = true;
    bool autoStart = true;
    bool allowInputOnlyInGameplay = false;
    /// Seconds (unscaled) within which a second WipeSaveData call confirms the first.
    float wipeConfirmSeconds = 3;

    bool IsGameStarted() const { return _isGameStarted; }
    float GameMoney() const;
    int Level() const;
    bool IsFirstSession() const;
    /// Frames per second from the smoothed frame time (infinite before the first frame).
    float FPS() const { return 1.f / _fpsDeltaTime; }
    float FpsDeltaTime() const { return _fpsDeltaTime; }

    void StartGame();
    void WinGame();
    void LostGame();
    void EarnMoney(float amount);
    bool SpendMoney(float amount);
    void IncreaseLevel();
    void SetLevel(int levelIndex);
    void ReloadLevel();
    /// Plays the current level again from its start, also while a game runs (the pause menu's restart):
    /// a running game ends without a win or a loss (OnGameEnded), then the level reloads as ReloadLevel
    /// does. Money, level, car level and consumables stay as stored.
    void RestartLevel();
    void ClearSaveData();
    /// Debug action: deletes every stored value and the session record (the middle-of-game flag with
    /// it), then reloads the active scene. Only a second call within `wipeConfirmSeconds` of the first
    /// does it; the first only arms it, with a warning line.
    void WipeSaveData();
    std::string GetStats() override;

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    engine::SettingsStore& Store() const;
    void SetGameMoney(float value);
    void SetLevelValue(int value);
    void StartGameNextFrame();
    engine::Routine DecideHowGamesStart();
    engine::Routine StartAfterOneFrame();
    void SetInputEnabled(bool enabled);

    bool _isGameStarted = false;
    bool _registered = false;  // a removed duplicate must not wipe the store
    double _wipeArmedAt = -1;  // unscaled time of the arming call; -1: not armed
    float _fpsDeltaTime = 0;
    engine::Ref<engine::input::TouchInput> _inputController;
    engine::ScopedConnection _onNewLevelLoaded, _onLevelChanged, _onGameRestarted;
};

}  // namespace Managers
