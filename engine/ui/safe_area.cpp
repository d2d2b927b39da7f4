#include "engine/ui/safe_area.h"

#include <algorithm>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

Rect SafeArea::Inset(const ElementGeometry& parent) const {
    const Rect safe = GetWorld().Service<UiSystem>().SafeRect();
    const float a = parent.ToLocal(safe.min).y, b = parent.ToLocal(safe.max).y;
    Rect r = parent.rect;
    r.min.y = std::clamp(std::min(a, b), parent.rect.min.y, parent.rect.max.y);
    r.max.y = std::clamp(std::max(a, b), r.min.y, parent.rect.max.y);
    return r;
}

}  // namespace engine::ui

ENGINE_TYPE(engine::ui::SafeArea, "SafeArea") {}
