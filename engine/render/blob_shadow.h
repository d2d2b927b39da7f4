#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::render {

/// A soft dark disc on the ground under its object: the arena's only shadows, cheap and readable
/// from a top-down camera. The disc lies at world height `groundHeight` under the object's position.
class BlobShadow : public Component {
public:
    float radius = 0.6f;         ///< world units
    float opacity = 0.45f;       ///< darkness at the centre, 0..1
    float groundHeight = 0.01f;  ///< world y of the disc (just above a floor at 0)

    void OnEnabled() override;
    void OnDisabled() override;

private:
    bool _registered = false;
};

}  // namespace engine::render
