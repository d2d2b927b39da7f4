#pragma once
#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

/// Marks an element whose RectTransform is laid out in the screen's safe area (UiSystem::SafeRect:
/// the screen less a phone's status bar, notch and gesture bar) instead of its parent's full
/// rectangle, so top- and bottom-anchored children stay clear of them. Backgrounds that should cover
/// the whole screen go beside it, not under it.
class SafeArea : public Component {
public:
    /// The parent rectangle `parent.rect` (parent's units) cut to the safe area's top and bottom.
    Rect Inset(const ElementGeometry& parent) const;
};

}  // namespace engine::ui
