#include "game/core/text_controller.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"
#include "engine/ui/world_text.h"

namespace Core::UI {

void TextController::Initialize() {
    _initialized = true;
    _textMesh.Reset(Owner().GetComponent<engine::ui::WorldText>());
    for (engine::ui::Text* t : Owner().GetComponents<engine::ui::Text>()) {
        if (dynamic_cast<engine::ui::WorldText*>(t)) continue;
        _textMeshUI.Reset(t);
        break;
    }
    if (!_textMesh && !_textMeshUI) engine::Log::Error("There is no text component attached to this object");
}

engine::ui::Text* TextController::Display() const {
    if (_textMesh) return _textMesh.Get();
    return _textMeshUI.Get();
}

void TextController::UpdateText(const std::string& text) {
    if (!_initialized) Initialize();
    engine::ui::Text* display = Display();
    if (!display) {
        engine::Log::Error("There are no any text component on this object!");
        return;
    }
    display->SetText(prefix + text + suffix);
}

}  // namespace Core::UI

ENGINE_TYPE(Core::UI::TextController, "Core.UI.TextController") {
    t.Field("prefix", &Core::UI::TextController::prefix).Field("suffix", &Core::UI::TextController::suffix);
    t.Operation("UpdateText", static_cast<void (Core::UI::TextController::*)(const std::string&)>(
                                  &Core::UI::TextController::UpdateText));
}
