#pragma once
#include "engine/ui/text.h"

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

    void OnEnabled() override;
    void OnDisabled() override;
};

}  // namespace engine::ui
