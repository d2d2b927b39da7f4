#include "game/screens/end_ui_controller.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/tween/shortcuts.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"

namespace UI {

namespace {
constexpr float kPopStartScale = 0.6f;
}

void EndUIController::Initialize() {
    if (IsInitialized()) return UIElement::Initialize();  // the base logs the second call
    UIElement::Initialize();
    HidePanels();
    if (auto* actions = Managers::ActionManager::Instance()) {
        _gameWin = actions->OnGameWin.Connect([this] { ShowWithPanel(winPanel); });
        _gameLost = actions->OnGameLost.Connect([this] { ShowWithPanel(failPanel); });
        _levelLoaded = actions->OnNewLevelLoaded.Connect([this] { Deactivate(); });
    }
}

void EndUIController::SetActive(bool activate) {
    UIElement::SetActive(activate);
    if (!activate && IsInitialized()) HidePanels();
}

void EndUIController::PrepareForBuild() {
    UIElement::PrepareForBuild();
    HidePanels();
}

void EndUIController::HidePanels() {
    _panelRoutine.Stop();
    _pop.Kill();
    if (failPanel) failPanel->SetActive(false);
    if (winPanel) winPanel->SetActive(false);
}

void EndUIController::ShowWithPanel(engine::Ref<engine::SceneObject> panel) {
    Activate();
    HidePanels();
    _panelRoutine = StartRoutine(ShowPanelAfterDelay(std::move(panel)));
}

engine::Routine EndUIController::ShowPanelAfterDelay(engine::Ref<engine::SceneObject> panel) {
    if (panelDelay > 0) co_await engine::WaitRealSeconds{panelDelay};
    if (!panel) co_return;
    panel->SetActive(true);
    if (panelPopDuration <= 0) co_return;
    engine::Transform& t = panel->GetTransform();
    t.SetLocalScale(engine::Vec3(kPopStartScale));
    _pop = engine::tween::DoScale(t, 1.f, panelPopDuration).SetEase(engine::tween::Ease::OutBack).SetUnscaled();
}

void EndUIController::NextLevel() {
    Deactivate();
    if (_coreManager) _coreManager->IncreaseLevel();
}

void EndUIController::RestartLevel() {
    Deactivate();
    if (_coreManager) _coreManager->ReloadLevel();
}

void EndUIController::OnDestroyed() {
    _gameWin.Disconnect();
    _gameLost.Disconnect();
    _levelLoaded.Disconnect();
}

}  // namespace UI

ENGINE_TYPE(UI::EndUIController, "UI.EndUIController") {
    using C = UI::EndUIController;
    t.Base<UI::UIElement>();
    t.Field("panelDelay", &C::panelDelay).Field("failPanel", &C::failPanel).Field("winPanel", &C::winPanel);
    t.Field("panelPopDuration", &C::panelPopDuration);
    t.Operation("NextLevel", &C::NextLevel).Operation("RestartLevel", &C::RestartLevel);
}
