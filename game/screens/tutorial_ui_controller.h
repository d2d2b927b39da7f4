#pragma once

#include "engine/core/event.h"
#include "game/screens/ui_element.h"

namespace UI {

/// The tutorial screen, where the tutorial's messages show: shown when a game starts on a level whose
/// data asks for a tutorial, as long as the persistent record says the tutorial is not done yet;
/// hidden when the game ends (won or lost) and when a level is loaded again.
class TutorialUIController : public UIElement {
public:
    void Initialize() override;
    void OnDestroyed() override;

private:
    void ShowIfTheLevelHasATutorial();

    engine::ScopedConnection _gameStarted, _gameEnded, _levelLoaded;
};

}  // namespace UI
