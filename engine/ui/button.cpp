/*
 * Runs a click as the code event first and the scene event second, behind one check that the
 * button is interactable, active and enabled.
 */
#include "engine/ui/button.h"

#include "engine/core/type_registry.h"

namespace engine::ui {

void Button::Press() {
    if (!interactable || !IsActiveAndEnabled()) return;
    Click.Raise();
    onClick.Invoke();
}

}  // namespace engine::ui

ENGINE_TYPE(engine::ui::Button, "Button") {
    using engine::ui::Button;
    t.Field("interactable", &Button::interactable);
    t.Field("onClick", &Button::onClick);
    t.Event("Click", &Button::Click);
    t.Operation("Press", &Button::Press);
    t.Operation("SetInteractable", &Button::SetInteractable);
}
