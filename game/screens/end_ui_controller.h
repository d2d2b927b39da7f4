#pragma once

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/tween/tween.h"
#include "game/screens/ui_element.h"

namespace UI {

/// The end screen: shown at once when the game is won or lost, with the win or fail panel appearing
/// `panelDelay` seconds later. The delay runs on unscaled time, so a stopped game clock never holds the
/// panel back. Hidden (both panels too) when a level is loaded and by its two buttons.
class EndUIController : public UIElement {
public:
    /// [Unit: unscaled seconds, >= 0]
    float panelDelay = 2;
    engine::Ref<engine::SceneObject> failPanel;
    engine::Ref<engine::SceneObject> winPanel;
    /// Seconds of the panel's pop-in (unscaled); 0 shows it at full size at once.
    float panelPopDuration = 0.35f;

    void Initialize() override;
    void SetActive(bool activate) override;
    void PrepareForBuild() override;
    void OnDestroyed() override;

    /// Bound to the win panel's button: hides the screen and moves to the next level.
    void NextLevel();
    /// Bound to the fail panel's button: hides the screen and plays the level again.
    void RestartLevel();

private:
    void ShowWithPanel(engine::Ref<engine::SceneObject> panel);
    engine::Routine ShowPanelAfterDelay(engine::Ref<engine::SceneObject> panel);
    void HidePanels();

    engine::RoutineHandle _panelRoutine;
    engine::tween::Tween _pop;
    engine::ScopedConnection _gameWin, _gameLost, _levelLoaded;
};

}  // namespace UI
