/*
 * Places a text box around its object's projected position and keeps the text registered with the
 * UiSystem while it is enabled. The plain Geometry call reads the camera anew each time, then
 * shares the other overload's path.
 */
#include "engine/ui/world_text.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/world_projection.h"

namespace engine::ui {

std::optional<ElementGeometry> WorldText::Geometry() const {
    return Geometry(ScreenProjector(GetWorld()), GetWorld().Service<UiSystem>().OverlayScale());
}

std::optional<ElementGeometry> WorldText::Geometry(const ScreenProjector& projector, float overlayScale) const {
    auto p = projector.Project(GetTransform().Position());
    if (!p) return std::nullopt;
    float s = overlayScale * GetTransform().LossyScale().x;
    ElementGeometry g;
    g.rect = {-size * 0.5f, size * 0.5f};
    // Columns are x scale, y scale and translation: at s = 2 the corner (200, 50) lands 400 pixels
    // right of the projected point and 100 above it.
    g.toScreen = glm::mat3(glm::vec3(s, 0, 0), glm::vec3(0, s, 0), glm::vec3(p->x, p->y, 1));
    return g;
}

void WorldText::OnEnabled() { GetWorld().Service<UiSystem>().Add(*this); }

void WorldText::OnDisabled() {
    if (auto* ui = GetWorld().FindService<UiSystem>()) ui->Remove(*this);
}

}  // namespace engine::ui

ENGINE_TYPE(engine::ui::WorldText, "WorldText") {
    using engine::ui::WorldText;
    t.Base<engine::ui::Text>();
    t.Field("size", &WorldText::size);
}
