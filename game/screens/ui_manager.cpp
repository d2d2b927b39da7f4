#include "game/screens/ui_manager.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/ui/canvas.h"
#include "game/screens/ui_element.h"

namespace UI {

void UIManager::OnFirstFrame() {
    mainCanvas.Reset(Owner().GetComponent<engine::ui::Canvas>());
    // Copied: initialising a screen may add objects under this one.
    std::vector<engine::Transform*> children = Owner().GetTransform().Children();
    for (engine::Transform* child : children)
        for (UIElement* element : child->Owner().GetComponents<UIElement>())
            if (!element->IsInitialized()) element->Initialize();
}

}  // namespace UI

ENGINE_TYPE(UI::UIManager, "UI.UIManager") {}
