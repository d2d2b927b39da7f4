#pragma once

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/screens/ui_element.h"

namespace engine::ui {
class Button;
}

/// The game's pause controls. Its own parts (`uiObjects`) are the pause menu; the pause button is
/// shown while a game runs. Pausing stops game time (time scale 0) and shows the menu; resuming puts
/// the time scale back as it was. Losing the window's focus while a game runs pauses too, and the menu
/// stays up when the focus returns, until the player resumes. A back key (a phone's back button,
/// Escape on a desktop) pauses a running game and resumes a paused one; while the settings panel
/// (UI::SettingsPanel beside it) is open, it closes the panel instead.
class CustomUI : public UI::UIElement {
public:
    /// SDL key names that act as the back button ("AC Back" is Android's).
    std::vector<std::string> backKeys{"AC Back", "Escape"};
    engine::Event<> OnGamePaused;
    engine::Event<> OnGameResumed;

    /// The full-screen pause menu (its backdrop is the button: a tap resumes).
    engine::Ref<engine::ui::Button> _pauseMenu;
    engine::Ref<engine::ui::Button> _pauseButton;

    bool IsPaused() const { return _paused; }

    void PauseGame();
    void ContinueGame();
    /// Resumes, then plays the level again from its start; money, level, car level and consumables stay.
    void RestartGame();

    void Initialize() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    void ShowPauseButton(bool show);
    bool GameRuns() const;
    void OnBack();

    bool _paused = false;
    float _scaleBeforePause = 1;
    engine::ScopedConnection _menuClick, _buttonClick, _focus, _keys, _gameStarted, _gameEnded, _levelLoaded;
};
