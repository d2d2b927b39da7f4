#include "game/screens/tutorial_ui_controller.h"

#include "engine/core/type_registry.h"
#include "game/core/action_manager.h"
#include "game/core/level_manager.h"
#include "game/vehicle/persistant_data.h"

namespace UI {

void TutorialUIController::Initialize() {
    if (IsInitialized()) return UIElement::Initialize();  // the base logs the second call
    UIElement::Initialize();
    if (auto* actions = Managers::ActionManager::Instance()) {
        _gameStarted = actions->OnGameStarted.Connect([this] { ShowIfTheLevelHasATutorial(); });
        // Won or lost: the tutorial's messages have nothing more to say on the end screen.
        _gameEnded = actions->OnGameEnded.Connect([this] { Deactivate(); });
        _levelLoaded = actions->OnNewLevelLoaded.Connect([this] { Deactivate(); });
    }
}

void TutorialUIController::ShowIfTheLevelHasATutorial() {
    if (!_levelManager) return;
    const auto& level = _levelManager->ActiveLevelData();
    if (!level || !level->hasTutorial) return;
    if (Vortanix::PersistantData::GetData().TutorialDone) return;
    Activate();
}

void TutorialUIController::OnDestroyed() {
    _gameStarted.Disconnect();
    _gameEnded.Disconnect();
    _levelLoaded.Disconnect();
}

}  // namespace UI

ENGINE_TYPE(UI::TutorialUIController, "UI.TutorialUIController") { t.Base<UI::UIElement>(); }
