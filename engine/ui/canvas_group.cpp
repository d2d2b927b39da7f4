/*
 * Registers the group's two settings by name with the type registry.
 */
#include "engine/ui/canvas_group.h"

#include "engine/core/type_registry.h"

ENGINE_TYPE(engine::ui::CanvasGroup, "CanvasGroup") {
    using engine::ui::CanvasGroup;
    t.Field("alpha", &CanvasGroup::alpha);
    t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}
