#pragma once

#include "engine/core/component.h"

namespace Helpers {

/// A slow-motion switch for scene wiring: a quarter of the speed, or normal. It leaves the physics
/// step as it is, so a slowed second runs a quarter of the steps.
class SlowmoToggler : public engine::Component {
public:
    static constexpr float SlowScale = 0.25f;
    void Slowmo(bool slowmo);
};

}  // namespace Helpers
