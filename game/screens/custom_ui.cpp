#include "game/screens/custom_ui.h"

#include <algorithm>
#include <cctype>

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/screens/settings_panel.h"

namespace {
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) ==
                                                  std::tolower(static_cast<unsigned char>(y)); });
}
}  // namespace

void CustomUI::Initialize() {
    if (IsInitialized()) return UI::UIElement::Initialize();  // the base logs the second call
    UI::UIElement::Initialize();
    ShowPauseButton(GameRuns());
    if (auto* actions = Managers::ActionManager::Instance()) {
        _gameStarted = actions->OnGameStarted.Connect([this] { ShowPauseButton(true); });
        _gameEnded = actions->OnGameEnded.Connect([this] { ShowPauseButton(false); });
        _levelLoaded = actions->OnNewLevelLoaded.Connect([this] { ShowPauseButton(GameRuns()); });
    }
    auto& input = GetWorld().Service<engine::input::InputSystem>();
    _focus = input.FocusChanged.Connect([this](bool focused) {
        if (!focused && GameRuns()) PauseGame();
    });
    _keys = input.Applied.Connect([this](const engine::input::AppliedInput& in) {
        if (in.kind != engine::input::AppliedInput::Kind::Key || !in.keyDown) return;
        for (const std::string& key : backKeys)
            if (EqualsIgnoringCase(key, in.key)) return OnBack();
    });
}

void CustomUI::OnBack() {
    // Like a phone's back button elsewhere: the settings panel goes first, then the pause menu.
    if (auto* settings = GetComponent<UI::SettingsPanel>(); settings && settings->IsOpen())
        settings->Close();
    else if (_paused)
        ContinueGame();
    else if (GameRuns())
        PauseGame();
}

void CustomUI::OnFirstFrame() {
    UI::UIElement::OnFirstFrame();
    if (_pauseButton) _buttonClick = _pauseButton->Click.Connect([this] { PauseGame(); });
    if (_pauseMenu) _menuClick = _pauseMenu->Click.Connect([this] { ContinueGame(); });
}

bool CustomUI::GameRuns() const { return _coreManager && _coreManager->IsGameStarted(); }

void CustomUI::ShowPauseButton(bool show) {
    if (_pauseButton) _pauseButton->Owner().SetActive(show && !_paused);
}

void CustomUI::PauseGame() {
    if (_paused || !IsInitialized()) return;
    _paused = true;
    engine::Time& time = GetWorld().GetTime();
    _scaleBeforePause = time.TimeScale();
    time.SetTimeScale(0);
    OnGamePaused.Raise();
    Activate();
    ShowPauseButton(false);
}

void CustomUI::ContinueGame() {
    if (!_paused) return;
    _paused = false;
    GetWorld().GetTime().SetTimeScale(_scaleBeforePause);
    OnGameResumed.Raise();
    Deactivate();
    ShowPauseButton(GameRuns());
}

void CustomUI::RestartGame() {
    ContinueGame();
    if (_coreManager) _coreManager->RestartLevel();
}

void CustomUI::OnDestroyed() {
    // A scene reload while paused must not leave the next scene with a stopped clock.
    if (_paused) GetWorld().GetTime().SetTimeScale(_scaleBeforePause);
    _paused = false;
}

ENGINE_TYPE(CustomUI, "CustomUI") {
    t.Base<UI::UIElement>();
    t.Field("_pauseMenu", &CustomUI::_pauseMenu).Field("_pauseButton", &CustomUI::_pauseButton);
    t.Field("backKeys", &CustomUI::backKeys);
    t.Event("OnGamePaused", &CustomUI::OnGamePaused).Event("OnGameResumed", &CustomUI::OnGameResumed);
    t.Operation("PauseGame", &CustomUI::PauseGame).Operation("ContinueGame", &CustomUI::ContinueGame);
    t.Operation("RestartGame", &CustomUI::RestartGame);
}
