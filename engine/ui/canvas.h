#pragma once
#include <optional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/world_projection.h"

namespace engine::ui {

enum class CanvasRenderMode {
    ScreenSpaceOverlay = 0,  ///< covers the screen, drawn on top of everything
    WorldSpace = 1,          ///< its rectangle sits at the screen projection of its object (health bars)
};

/// The root of a UI tree. An overlay canvas covers the screen, scaled so the project's reference
/// resolution (project.json "referenceResolution", 1080 x 1920 by default) maps onto the screen: by
/// width, by height or between the two (`matchWidthOrHeight` 0 = width, 1 = height, blended on a log
/// scale). A world canvas keeps the same scale, and centres its RectTransform's rectangle (pivot) on
/// the projection of its object's position plus `worldOffset` through the main camera; it is not drawn
/// when that point is behind the camera. Canvases are drawn in `sortOrder`, world canvases first.
class Canvas : public Component {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
    int sortOrder = 0;
    float matchWidthOrHeight = 0;
    Vec3 worldOffset{0};

    /// Screen pixels per canvas unit for the current screen size.
    float ScaleFactor() const;
    /// The reference resolution in use (canvas units of a full screen at scale 1).
    Vec2 ReferenceResolution() const;
    /// Whether this canvas draws its own tree (no active canvas above it).
    bool IsRoot() const;
    /// The rectangle of the canvas itself; empty for a world canvas with no camera or behind it.
    std::optional<ElementGeometry> RootGeometry() const;
    /// Depth of a world canvas's anchor point in front of the camera (0 for overlays).
    float WorldDepth() const;
    /// RootGeometry and WorldDepth at once, for a walk that has read the camera (`projector`), the
    /// screen size in pixels and this canvas's ScaleFactor already; `depth` is 0 when not drawn.
    std::optional<ElementGeometry> RootGeometry(const ScreenProjector& projector, Vec2 screen, float scale,
                                                float& depth) const;

    void OnEnabled() override;
    void OnDisabled() override;

private:
    friend class UiSystem;
    int _uiSlot = -1;  // place in the UI system's canvas list while listed
};

/// Screen pixels per canvas unit for a screen and reference size (see Canvas).
float CanvasScale(Vec2 screen, Vec2 reference, float matchWidthOrHeight);

}  // namespace engine::ui
