#pragma once

#include "engine/core/event.h"
#include "game/screens/ui_element.h"

namespace UI {

/// The in-game HUD: shown while a game runs (at once when it already runs at initialisation), hidden
/// when it is won or lost, and when a level is loaded again (a restart that abandons the game).
class InGameUIController : public UIElement {
public:
    void Initialize() override;
    void OnDestroyed() override;

private:
    engine::ScopedConnection _gameStarted, _gameLost, _gameWin, _levelLoaded;
};

}  // namespace UI
