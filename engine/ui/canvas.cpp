/*
 * Works out how canvas units map to screen pixels: one scale from the screen and reference sizes,
 * then a rectangle and a matrix that place it on screen. Both sizes come from the world's
 * UiSystem, which a canvas joins in OnEnabled and leaves in OnDisabled. The short RootGeometry
 * reads these values itself and hands them to the long one, which does the work.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/ui_parts.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/world_projection.h"

namespace engine::ui {

float CanvasScale(Vec2 screen, Vec2 reference, float match) {
    if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    match = math::Clamp01(match);
    // Blending on a log scale keeps the scale symmetric: half way between 2x and 0.5x is 1x.
    float logW = std::log2(screen.x / reference.x);
    float logH = std::log2(screen.y / reference.y);
    // With a reference of 1080 x 1920, a screen of 2160 x 1920 gives logW 1 and logH 0, so match 0
    // yields 2, match 1 yields 1 and 0.5 about 1.41.
    return std::exp2(logW + (logH - logW) * match);
}

Vec2 Canvas::ReferenceResolution() const { return GetWorld().Service<UiSystem>().ReferenceResolution(); }

float Canvas::ScaleFactor() const {
    UiSystem& ui = GetWorld().Service<UiSystem>();
    return CanvasScale(ui.ScreenSize(), ui.ReferenceResolution(), matchWidthOrHeight);
}

bool Canvas::IsRoot() const {
    // Starts at the parent so that a canvas does not count itself. Inactive canvases above are
    // passed over.
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent())
        for (Canvas* c : t->Owner().GetComponents<Canvas>())
            if (c->IsActiveAndEnabled()) return false;
    return true;
}

float Canvas::WorldDepth() const {
    if (renderMode != CanvasRenderMode::WorldSpace) return 0;
    auto p = ProjectToScreen(GetWorld(), GetTransform().Position() + worldOffset);
    return p ? p->z : 0;
}

std::optional<ElementGeometry> Canvas::RootGeometry() const {
    float depth = 0;
    return RootGeometry(ScreenProjector(GetWorld()), GetWorld().Service<UiSystem>().ScreenSize(), ScaleFactor(), depth);
}

std::optional<ElementGeometry> Canvas::RootGeometry(const ScreenProjector& projector, Vec2 screen, float s,
                                                    float& depth) const {
    depth = 0;
    ElementGeometry g;
    if (renderMode == CanvasRenderMode::ScreenSpaceOverlay) {
        g.rect = {{0, 0}, screen / s};
        g.toScreen = glm::mat3(glm::vec3(s, 0, 0), glm::vec3(0, s, 0), glm::vec3(0, 0, 1));
        return g;
    }
    auto p = projector.Project(GetTransform().Position() + worldOffset);
    if (!p) return std::nullopt;
    depth = p->z;
    Vec2 size{100, 100}, pivot{0.5f, 0.5f};
    if (auto* rt = FirstPart<RectTransform>(Owner())) {
        size = rt->sizeDelta;
        pivot = rt->pivot;
    }
    // The pivot lies at (0, 0), so the matrix's translation puts it on the projected point. A size
    // of 100 x 100 with pivot 0.5 spans -50 to 50.
    g.rect = {-size * pivot, size * (Vec2(1) - pivot)};
    g.toScreen = glm::mat3(glm::vec3(s, 0, 0), glm::vec3(0, s, 0), glm::vec3(p->x, p->y, 1));
    return g;
}

void Canvas::OnEnabled() { GetWorld().Service<UiSystem>().Add(*this); }

void Canvas::OnDisabled() {
    if (auto* ui = GetWorld().FindService<UiSystem>()) ui->Remove(*this);
}

}  // namespace engine::ui

ENGINE_TYPE(engine::ui::Canvas, "Canvas") {
    using engine::ui::Canvas;
    t.Field("renderMode", &Canvas::renderMode);
    t.Field("sortOrder", &Canvas::sortOrder);
    t.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    t.Field("worldOffset", &Canvas::worldOffset);
}
