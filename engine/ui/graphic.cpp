/*
 * Registers the tint and the touch flag that derived graphics share.
 */
#include "engine/ui/graphic.h"

#include "engine/core/type_registry.h"

ENGINE_TYPE(engine::ui::Graphic, "Graphic") {
    using engine::ui::Graphic;
    t.Field("color", &Graphic::color);
    t.Field("raycastTarget", &Graphic::raycastTarget);
}
