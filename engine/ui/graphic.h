#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include <vector>

#include "engine/render/ui_draw_list.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class UiSystem;

/// A vertex in an element's own coordinates.
struct LocalVertex {
    Vec2 position;
    Vec2 uv;
};

/// What a graphic needs to draw itself.
struct DrawContext {
    render::UiDrawList& list;
    UiSystem& ui;
    float scaleFactor = 1;  ///< screen pixels per canvas unit
    /// Scratch for a graphic's vertices before they go to the list, kept for its capacity over a build.
    std::vector<render::UiVertex> vertices;
    /// The same for the vertices in the element's own units.
    std::vector<LocalVertex> localVertices;
};

/// A UI element that draws (Image, Text). `color` tints it; its alpha is multiplied by the alpha of
/// every CanvasGroup above it. With `raycastTarget` it catches touches (InputSystem's "over UI").
class Graphic : public Component {
public:
    Color color = Color::White();
    bool raycastTarget = true;

    float Alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

    /// Appends this graphic's triangles; `alpha` is the product of the groups above it.
    virtual void Draw(DrawContext& ctx, const ElementGeometry& geometry, float alpha) = 0;
};

}  // namespace engine::ui
