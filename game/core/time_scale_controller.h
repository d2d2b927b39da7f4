#pragma once
#include "engine/core/component.h"

namespace engine {
class Time;
}

namespace Helpers {

/// Sets the time scale and the physics step to `baseStep` x the new scale, so a game second keeps its
/// number of physics steps; a stopped clock keeps `baseStep` (no step runs then, and 0 is no length).
void ApplyTimeScale(engine::Time& time, float baseStep, float scale);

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
