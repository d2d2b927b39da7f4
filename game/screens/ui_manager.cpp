#include "game/screens/ui_manager.h"

#include <nlohmann/json.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "game/screens/ui_element.h"

namespace UI {

namespace {

/// Adds the shown screens to the --report summary, once per world.
class ScreensReport {
public:
    explicit ScreensReport(engine::World& world) {
        world.reportWriters.push_back([](nlohmann::json& report) {
            UIManager* ui = UIManager::Exists() ? UIManager::Instance() : nullptr;
            report["screens"] = ui ? ui->ShownScreens() : std::vector<std::string>{};
        });
    }
};

}  // namespace

void UIManager::OnCreated() {
    if (!RegisterInstance()) return;
    GetWorld().Service<ScreensReport>();
}

std::vector<std::string> UIManager::ShownScreens() const {
    std::vector<std::string> names;
    for (engine::Transform* child : Owner().GetTransform().Children())
        for (UIElement* element : child->Owner().GetComponents<UIElement>())
            if (element->IsActive()) {
                names.push_back(child->Owner().Name());
                break;
            }
    return names;
}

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
