#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::ui {

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

/// A UI text on a canvas: DejaVu Sans, size, alignment, colour, rich-text colour tags
/// (<color=#RRGGBBAA>, <color=#RRGGBB>, <color=red>...</color>) and word wrapping in its rectangle.
class Text : public Component {
public:
    const std::string& GetText() const { return text; }
    void SetText(const std::string& value);

    std::string text;
    float fontSize = 36;
    Color color = Color::White();
    TextAlignment alignment = TextAlignment::Center;
    bool wrap = true;
    bool raycastTarget = false;  ///< catches touches (for "finger over UI")
};

}  // namespace engine::ui
