#pragma once
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::ui {

class Canvas;

/// An axis-aligned rectangle: `min` is the lower-left corner, `max` the upper-right (y up).
struct Rect {
    Vec2 min{0};
    Vec2 max{0};
    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

/// Where one UI element is: its rectangle in its own local units (canvas units, the pivot at the
/// origin) and the 2D affine map from those units to screen pixels (origin lower left, y up).
struct ElementGeometry {
    Rect rect;
    glm::mat3 toScreen{1};
    Vec2 ToScreen(Vec2 local) const { return Vec2(toScreen * glm::vec3(local, 1)); }
    Vec2 ToLocal(Vec2 screen) const { return Vec2(glm::inverse(toScreen) * glm::vec3(screen, 1)); }
    /// Axis-aligned screen bounds of the (possibly rotated) rectangle.
    Rect ScreenBounds() const;
    bool ContainsScreenPoint(Vec2 screen) const { return rect.Contains(ToLocal(screen)); }
};

/// The layout of a UI element inside its parent's rectangle: anchors (fractions of the parent's
/// rectangle), pivot (fraction of its own), anchored position and size delta (canvas units, the
/// reference resolution's pixels). Scale and rotation are the object's Transform local scale (x, y)
/// and its rotation about z, so ordinary transform tweens also move UI. An object under a canvas
/// without a RectTransform fills its parent.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    /// Sets both anchors at once (a point when min == max, a stretch otherwise).
    void SetAnchors(Vec2 min, Vec2 max) {
        anchorMin = min;
        anchorMax = max;
    }

    /// Places this element's rectangle inside the parent rectangle `parent` (parent's local units):
    /// the rectangle in own units, plus the offset of the pivot inside the parent.
    void Place(const Rect& parent, Rect& ownRect, Vec2& pivotInParent) const;

    /// The element's geometry as laid out now; empty when it is not under an active canvas.
    std::optional<ElementGeometry> Geometry() const;
    /// Axis-aligned screen rectangle in pixels (empty rect when not under a canvas).
    Rect ScreenRect() const;
    /// Screen position of the pivot, in pixels.
    Vec2 ScreenPosition() const;
    /// Moves the element (its anchored position) so its pivot lands on a screen point in pixels.
    void SetScreenPosition(Vec2 pixels);
    /// Size of the rectangle in canvas units.
    Vec2 RectSize() const;
    /// The canvas the element is drawn by (nearest in the parents), or null.
    Canvas* GetCanvas() const;
};

/// Geometry of any object under a canvas (with or without a RectTransform); empty when none.
std::optional<ElementGeometry> ComputeGeometry(const SceneObject& object);

/// The rectangle (parent's units) an element is placed in: the parent's, cut to the safe area when the
/// element carries an enabled SafeArea.
Rect LayoutRect(const SceneObject& object, const ElementGeometry& parent);
/// Geometry of `object` inside its parent's geometry: its RectTransform placed in LayoutRect, or that
/// rectangle itself when it has none.
ElementGeometry LayOutIn(const SceneObject& object, const ElementGeometry& parent);

/// Local 2D map of one element: translate to the pivot, rotate about z, scale by the transform's x, y.
glm::mat3 ElementMatrix(const SceneObject& object, Vec2 pivotInParent);

}  // namespace engine::ui
