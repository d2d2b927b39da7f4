#pragma once
#include "engine/core/component.h"

namespace Helpers {

/// Sets the global time scale and keeps the physics step in proportion to it.
class TimeScaleController : public engine::Component {
public:
    void OnCreated() override;
    /// Time scale = scale; physics step = the step found at creation x scale.
    void SetTimeScale(float scale);

private:
    float _fixedDeltaTime = 0.02f;
};

}  // namespace Helpers
