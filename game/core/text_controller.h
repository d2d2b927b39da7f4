#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine::ui {
class Text;
class WorldText;
}  // namespace engine::ui

namespace Core::UI {

/// Writes prefix + text + suffix to the text display on its own object. The engine's text library has a
/// 3D text (anchored in the world) and a UI text; the 3D text is chosen when both are present.
class TextController : public engine::Component {
public:
    std::string prefix;
    std::string suffix;

    virtual void UpdateText(const std::string& text);
    /// Looks the displays up now (otherwise the first UpdateText does).
    void Initialize();
    /// The display written to; null when the object has none.
    engine::ui::Text* Display() const;


private:
    engine::Ref<engine::ui::WorldText> _textMesh;
    engine::Ref<engine::ui::Text> _textMeshUI;
    bool _initialized = false;
};

}  // namespace Core::UI
