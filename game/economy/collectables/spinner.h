#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Vortanix {

/// Turns its object about its own up axis and bobs it up and down, so a pick-up on the floor catches
/// the eye. Purely visual: put it on the pick-up's model, not on the object that flies.
class Spinner : public engine::Component {
public:
    float degreesPerSecond = 180;
    /// Height of the bob in units (0: none) and bobs per second.
    float bobHeight = 0.15f;
    float bobFrequency = 1.2f;

    void OnCreated() override;
    void OnFrame() override;

private:
    engine::Vec3 _restPosition{0};
    float _phase = 0;
};

}  // namespace Vortanix
