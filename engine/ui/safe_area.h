#pragma once
#include <atomic>

#include "engine/core/component.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

/// Marks an element whose RectTransform is laid out in the screen's safe area (UiSystem::SafeRect:
/// the screen less a phone's status bar, notch and gesture bar) instead of its parent's full
/// rectangle, so top- and bottom-anchored children stay clear of them. Backgrounds that should cover
/// the whole screen go beside it, not under it.
class SafeArea : public Component {
public:
    SafeArea() { ++_live; }
    ~SafeArea() override { --_live; }
    /// The parent rectangle `parent.rect` (parent's units) cut to the safe area's top and bottom.
    Rect Inset(const ElementGeometry& parent) const;
    /// Whether any exists (in any world): layout skips looking for one on every element when none does.
    static bool AnyExist() { return _live > 0; }

private:
    static inline std::atomic<int> _live{0};
};

}  // namespace engine::ui
