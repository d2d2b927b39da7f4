#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

/// Spins its object about a local axis while enabled (saw blades); the saw disables it while the car
/// is dead.
class RotateAround : public engine::Component {
public:
    /// Local axis of the spin.
    engine::Vec3 axis{0, 1, 0};
    /// [Unit: degrees per second]
    float speed = 720;

    void OnFrame() override;
};
