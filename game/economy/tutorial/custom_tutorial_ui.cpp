#include "game/economy/tutorial/custom_tutorial_ui.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "game/core/action_manager.h"
#include "game/screens/tutorial_ui_controller.h"

namespace Vortanix {

void CustomTutorialUI::OnFirstFrame() {
    HideAll();
    if (auto* actions = Managers::ActionManager::Instance())
        _levelLoaded = actions->OnNewLevelLoaded.Connect([this] { HideAll(); });
}

void CustomTutorialUI::OnDestroyed() { _levelLoaded.Disconnect(); }

void CustomTutorialUI::HideAll() {
    _hideSurvive.Stop();
    ActivateSwipeTutorial(false);
    if (surviveMessage) surviveMessage->SetActive(false);
}

void CustomTutorialUI::ActivateSwipeTutorial(bool activate) {
    if (swirlTutorialUI) swirlTutorialUI->SetActive(activate);
}

void CustomTutorialUI::ActivateSurviveMessage() {
    if (!surviveMessage) return;
    surviveMessage->SetActive(true);
    _hideSurvive.Stop();  // shown again: the full time from now
    _hideSurvive = StartRoutine(HideSurviveMessageLater());
}

engine::Routine CustomTutorialUI::HideSurviveMessageLater() {
    co_await engine::WaitRealSeconds{surviveMessageDuration};
    if (surviveMessage) surviveMessage->SetActive(false);
    // The survive message is the tutorial's last word: its screen has nothing left to show.
    if (auto* screen = GetComponent<UI::TutorialUIController>(); screen && screen->IsActive()) screen->Deactivate();
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::CustomTutorialUI, "Vortanix.CustomTutorialUI") {
    using C = Vortanix::CustomTutorialUI;
    t.Field("swirlTutorialUI", &C::swirlTutorialUI).Field("surviveMessage", &C::surviveMessage);
    t.Field("surviveMessageDuration", &C::surviveMessageDuration);
    t.Operation("ActivateSwipeTutorial", &C::ActivateSwipeTutorial);
    t.Operation("ActivateSurviveMessage", &C::ActivateSurviveMessage);
}
