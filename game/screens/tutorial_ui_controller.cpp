#include "game/screens/tutorial_ui_controller.h"

#include "engine/core/type_registry.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_tweens.h"
#include "game/core/action_manager.h"
#include "game/core/level_manager.h"

namespace UI {

void TutorialUIController::Initialize() {
    if (IsInitialized()) return UIElement::Initialize();  // the base logs the second call
    UIElement::Initialize();
    if (auto* actions = Managers::ActionManager::Instance()) {
        _gameStarted = actions->OnGameStarted.Connect([this] { ShowIfTheLevelHasATutorial(); });
        _gameWin = actions->OnGameWin.Connect([this] { Deactivate(); });
        _levelLoaded = actions->OnNewLevelLoaded.Connect([this] { Deactivate(); });
    }
}

void TutorialUIController::ShowIfTheLevelHasATutorial() {
    if (!_levelManager) return;
    const auto& level = _levelManager->ActiveLevelData();
    if (level && level->hasTutorial) Activate();
}

void TutorialUIController::SetActive(bool activate) {
    UIElement::SetActive(activate);
    if (!IsInitialized() || !hint) return;
    _fade.Kill();
    hint->alpha = 1;
    if (activate && hintDuration >= 0)
        _fade = engine::ui::DoFade(*hint, 0, fadeDuration).SetDelay(hintDuration).SetUnscaled().OnComplete([this] {
            Deactivate();  // faded out: the screen is done, not merely invisible
        });
}

void TutorialUIController::OnDestroyed() {
    _fade.Kill();  // its completion calls back into this screen
    _gameStarted.Disconnect();
    _gameWin.Disconnect();
    _levelLoaded.Disconnect();
}

}  // namespace UI

ENGINE_TYPE(UI::TutorialUIController, "UI.TutorialUIController") {
    using C = UI::TutorialUIController;
    t.Base<UI::UIElement>();
    t.Field("hint", &C::hint).Field("hintDuration", &C::hintDuration).Field("fadeDuration", &C::fadeDuration);
}
