#include "game/screens/ui_element.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "game/core/core_manager.h"
#include "game/core/level_manager.h"
#include "game/screens/ui_manager.h"

namespace UI {

void UIElement::OnFirstFrame() {
    if (initOnStart && !isInitialized) Initialize();
    if (activateOnStart) Activate();
}

void UIElement::Initialize() {
    if (isInitialized) {
        engine::Log::Error(Owner().Name() +
                           " is already initialized. It is being tried to be initialized more than once which may "
                           "cause unpredictable issue.");
        return;
    }
    isInitialized = true;
    _uiManager.Reset(UIManager::Request());
    _coreManager.Reset(Managers::CoreManager::Request());
    _levelManager.Reset(Managers::LevelManager::Request());
    Owner().SetActive(true);
    for (auto& sub : subUIElements)
        if (sub) sub->Initialize();
    for (auto& part : uiObjects)
        if (part) part->SetActive(false);
}

void UIElement::SetActive(bool activate) {
    if (!isInitialized) {
        engine::Log::Error("UI Element " + Owner().Name() +
                           " couldn't be activated or deactivated because it is not initialized yet.");
        return;
    }
    for (auto& sub : subUIElements) {
        if (!sub) continue;
        if (!activate)
            sub->SetActive(false);
        else if (sub->activateWithParent)
            sub->SetActive(true);
    }
    for (auto& part : uiObjects)
        if (part) part->SetActive(activate);
    isActive = activate;
}

void UIElement::PrepareForBuild() {
    Owner().SetActive(true);
    for (auto& part : uiObjects)
        if (part) part->SetActive(false);
    for (auto& sub : subUIElements)
        if (sub) sub->PrepareForBuild();
}

}  // namespace UI

ENGINE_TYPE(UI::UIElement, "UI.UIElement") {
    using C = UI::UIElement;
    t.Field("uiObjects", &C::uiObjects).Field("subUIElements", &C::subUIElements);
    t.Field("initOnStart", &C::initOnStart).Field("activateOnStart", &C::activateOnStart);
    t.Field("activateWithParent", &C::activateWithParent);
    t.Operation("Activate", &C::Activate).Operation("Deactivate", &C::Deactivate);
}
