#pragma once
#include "engine/ui/text.h"
#include "engine/ui/world_projection.h"

namespace engine::ui {

/// A text anchored at its object's world position (damage numbers): projected through the main
/// camera every frame and drawn in screen space, centred on the projected point in a box of `size`
/// canvas units, at the overlay canvas scale times the transform's x scale. Not drawn behind the
/// camera or without one. Drawn after world canvases and before overlay canvases.
class WorldText : public Text {
public:
    Vec2 size{400, 100};

    /// The box it would be drawn in now; empty when off camera.
    std::optional<ElementGeometry> Geometry() const;
    /// The same for a walk that has read the camera and the overlay scale already.
    std::optional<ElementGeometry> Geometry(const ScreenProjector& projector, float overlayScale) const;

    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace engine::ui
