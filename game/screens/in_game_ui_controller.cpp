#include "game/screens/in_game_ui_controller.h"

#include "engine/core/type_registry.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"

namespace UI {

void InGameUIController::Initialize() {
    if (IsInitialized()) return UIElement::Initialize();  // the base logs the second call
    UIElement::Initialize();
    if (auto* actions = Managers::ActionManager::Instance()) {
        _gameStarted = actions->OnGameStarted.Connect([this] { Activate(); });
        _gameLost = actions->OnGameLost.Connect([this] { Deactivate(); });
        _gameWin = actions->OnGameWin.Connect([this] { Deactivate(); });
        _levelLoaded = actions->OnNewLevelLoaded.Connect([this] {
            if (!(_coreManager && _coreManager->IsGameStarted())) Deactivate();
        });
    }
    if (_coreManager && _coreManager->IsGameStarted()) Activate();
}

void InGameUIController::OnDestroyed() {
    _gameStarted.Disconnect();
    _gameLost.Disconnect();
    _gameWin.Disconnect();
    _levelLoaded.Disconnect();
}

}  // namespace UI

ENGINE_TYPE(UI::InGameUIController, "UI.InGameUIController") { t.Base<UI::UIElement>(); }
