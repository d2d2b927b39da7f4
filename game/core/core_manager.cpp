#include "game/core/core_manager.h"

#include <cmath>
#include <filesystem>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/core/launch_options.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/settings_store.h"
#include "game/core/action_manager.h"
#include "game/core/level_manager.h"
#include "game/core/save_keys.h"
#include "game/core/utils.h"

namespace Managers {

namespace {

/// Adds the session's members to the --report summary, once per world.
class SessionReport {
public:
    explicit SessionReport(engine::World& world) {
        world.reportWriters.push_back([&world](nlohmann::json& report) {
            CoreManager* core = CoreManager::Exists() ? CoreManager::Instance() : nullptr;
            auto& store = world.Service<engine::SettingsStore>();
            report["isGameStarted"] = core ? core->IsGameStarted() : false;
            report["level"] = store.GetInt(SaveKeys::GameLevel.name, SaveKeys::GameLevel.fallback);
            report["gameMoney"] = store.GetFloat(SaveKeys::MainMoney.name, SaveKeys::MainMoney.fallback);
        });
    }
};

}  // namespace

engine::SettingsStore& CoreManager::Store() const { return GetWorld().Service<engine::SettingsStore>(); }

float CoreManager::GameMoney() const { return Store().GetFloat(MoneySaveKey, SaveKeys::MainMoney.fallback); }
void CoreManager::SetGameMoney(float value) { Store().SetFloat(MoneySaveKey, value); }
int CoreManager::Level() const { return Store().GetInt(LevelSaveKey, SaveKeys::GameLevel.fallback); }
void CoreManager::SetLevelValue(int value) { Store().SetInt(LevelSaveKey, value); }
bool CoreManager::IsFirstSession() const {
    return Store().GetInt(SaveKeys::FirstSession.name, SaveKeys::FirstSession.fallback) == 1;
}

void CoreManager::OnCreated() {
    if (!RegisterInstance()) return;
    _registered = true;
    GetWorld().Service<SessionReport>();
    // Runs that give no input (tests, headless checks) start the game by themselves.
    if (GetWorld().Service<engine::LaunchOptions>().Has("autostart")) autoStart = true;
    // The window is portrait by construction (the platform's default size), so there is no orientation
    // to set here; vertical sync is the platform's choice too (the target frame rate governs).
    auto* touch = engine::input::TouchInput::Find(GetWorld());
    if (!touch) touch = GetWorld().FindFirst<engine::input::TouchInput>(true);
    if (!touch) {
        engine::Log::Error("There is no touch input component in the scene; touch input cannot be gated");
        return;
    }
    _inputController.Reset(touch);
    if (allowInputOnlyInGameplay) SetInputEnabled(false);
}

void CoreManager::OnFirstFrame() { StartRoutine(DecideHowGamesStart()); }

engine::Routine CoreManager::DecideHowGamesStart() {
    LevelManager* levelManager = LevelManager::Request();
    if (!autoStart) co_return;
    ActionManager* actions = ActionManager::Instance();
    if (levelManager) {
        if (actions) _onNewLevelLoaded = actions->OnNewLevelLoaded.Connect([this] { StartGameNextFrame(); });
        co_return;
    }
    co_await engine::NextFrame{};
    StartGame();
    actions = ActionManager::Instance();
    if (actions) {
        _onLevelChanged = actions->OnLevelChanged.Connect([this](int) { StartGameNextFrame(); });
        _onGameRestarted = actions->OnGameRestarted.Connect([this] { StartGameNextFrame(); });
    }
}

void CoreManager::StartGameNextFrame() { StartRoutine(StartAfterOneFrame()); }

engine::Routine CoreManager::StartAfterOneFrame() {
    co_await engine::NextFrame{};
    StartGame();
}

void CoreManager::SetInputEnabled(bool enabled) {
    if (_inputController) _inputController->SetEnabled(enabled);
}

void CoreManager::StartGame() {
    if (_isGameStarted) {
        engine::Log::Error("Game is already started. You can not start the game after it is started already");
        return;
    }
    if (auto* actions = ActionManager::Instance()) actions->OnGameStarted.Raise();
    _isGameStarted = true;
    if (allowInputOnlyInGameplay) SetInputEnabled(true);
}

void CoreManager::WinGame() {
    if (!_isGameStarted) {
        engine::Log::Error("Gameplay is not started you can not trigger win game action");
        return;
    }
    if (auto* actions = ActionManager::Instance()) {
        actions->OnGameWin.Raise();
        actions->OnGameEnded.Raise();
    }
    _isGameStarted = false;
    if (allowInputOnlyInGameplay) SetInputEnabled(false);
}

void CoreManager::LostGame() {
    if (!_isGameStarted) {
        engine::Log::Error("Gameplay is not started you can not trigger lost game action");
        return;
    }
    if (auto* actions = ActionManager::Instance()) {
        actions->OnGameLost.Raise();
        actions->OnGameEnded.Raise();
    }
    _isGameStarted = false;
    if (allowInputOnlyInGameplay) SetInputEnabled(false);
}

void CoreManager::EarnMoney(float amount) {
    SetGameMoney(GameMoney() + amount);
    if (auto* actions = ActionManager::Instance()) actions->OnGameMoneyChanged.Raise(GameMoney());
}

bool CoreManager::SpendMoney(float amount) {
    float held = GameMoney();
    if (amount > held) return false;
    SetGameMoney(held - amount);
    if (auto* actions = ActionManager::Instance()) actions->OnGameMoneyChanged.Raise(GameMoney());
    return true;
}

void CoreManager::IncreaseLevel() {
    if (_isGameStarted) {
        engine::Log::Error("Gameplay is continuing You can not increase level during a gameplay");
        return;
    }
    SetLevelValue(Level() + 1);
    if (auto* actions = ActionManager::Instance()) actions->OnLevelChanged.Raise(Level());
}

void CoreManager::ReloadLevel() {
    if (_isGameStarted) {
        engine::Log::Error("Gameplay is continuing You can not increase level during a gameplay");
        return;
    }
    if (auto* actions = ActionManager::Instance()) {
        actions->OnLevelChanged.Raise(Level());
        actions->OnGameRestarted.Raise();
    }
}

void CoreManager::RestartLevel() {
    if (_isGameStarted) {
        // Neither won nor lost, so no win or loss listener credits anything; the game still ends, so the
        // next start counts as a new play.
        _isGameStarted = false;
        if (allowInputOnlyInGameplay) SetInputEnabled(false);
        if (auto* actions = ActionManager::Instance()) actions->OnGameEnded.Raise();
    }
    engine::Log::Info("Level restarted");
    ReloadLevel();
}

void CoreManager::SetLevel(int levelIndex) {
    SetLevelValue(levelIndex);
    if (auto* actions = ActionManager::Instance()) actions->OnLevelChanged.Raise(levelIndex);
}

void CoreManager::ClearSaveData() {
    engine::Log::Info("Save data cleared!");
    Store().DeleteAll();
}

void CoreManager::WipeSaveData() {
    const double now = GetWorld().GetTime().RealTime();
    if (_wipeArmedAt < 0 || now - _wipeArmedAt > wipeConfirmSeconds) {
        _wipeArmedAt = now;
        engine::Log::Warning(fmt::format("Wiping every saved value: call again within {} seconds to confirm",
                                         wipeConfirmSeconds));
        return;
    }
    _wipeArmedAt = -1;
    ClearSaveData();
    std::error_code ec;
    std::filesystem::remove(Helpers::Utils::SaveFilePath(SaveKeys::SessionRecordFile), ec);
    GetWorld().Service<engine::SceneManager>().ReloadActiveScene();
}

void CoreManager::OnFrame() {
    _fpsDeltaTime += (GetWorld().GetTime().UnscaledDeltaTime() - _fpsDeltaTime) * 0.1f;
}

std::string CoreManager::GetStats() {
    const float fps = FPS();
    const char* colour = fps < 25 ? "<color=red>" : (fps < 50 ? "<color=orange>" : "<color=green>");
    std::string version = GetWorld().Service<engine::AssetDatabase>().Project().appVersion;
    std::string fpsText = std::isfinite(fps) ? fmt::format("{:.0f}", std::round(fps)) : std::string("Infinity");
    return "v " + version + "\n" + "Game Started: " + (_isGameStarted ? "True" : "False") + "\n" +
           fmt::format("{:.1f} ms.{}  ({} fps)</color>", _fpsDeltaTime * 1000.f, colour, fpsText);
}

void CoreManager::OnDestroyed() {
    // A build without saving keeps nothing from one run to the next.
    if (!autoSave && _registered) Store().DeleteAll();
}

}  // namespace Managers

ENGINE_TYPE(Managers::CoreManager, "Managers.CoreManager") {
    using C = Managers::CoreManager;
    t.Field("autoSave", &C::autoSave).Field("autoStart", &C::autoStart);
    t.Field("allowInputOnlyInGameplay", &C::allowInputOnlyInGameplay).Field("wipeConfirmSeconds", &C::wipeConfirmSeconds);
    t.Operation("StartGame", &C::StartGame).Operation("WinGame", &C::WinGame).Operation("LostGame", &C::LostGame);
    t.Operation("EarnMoney", &C::EarnMoney).Operation("SpendMoney", &C::SpendMoney);
    t.Operation("IncreaseLevel", &C::IncreaseLevel).Operation("SetLevel", &C::SetLevel);
    t.Operation("ReloadLevel", &C::ReloadLevel).Operation("ClearSaveData", &C::ClearSaveData);
    t.Operation("RestartLevel", &C::RestartLevel).Operation("WipeSaveData", &C::WipeSaveData);
}
