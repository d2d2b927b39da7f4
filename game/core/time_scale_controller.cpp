#include "game/core/time_scale_controller.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace Helpers {

void TimeScaleController::OnCreated() { _fixedDeltaTime = GetWorld().GetTime().FixedDeltaTime(); }

void ApplyTimeScale(engine::Time& time, float baseStep, float scale) {
    time.SetTimeScale(scale);
    time.SetFixedDeltaTime(time.TimeScale() > 0 ? baseStep * time.TimeScale() : baseStep);
}

void TimeScaleController::SetTimeScale(float scale) { ApplyTimeScale(GetWorld().GetTime(), _fixedDeltaTime, scale); }

}  // namespace Helpers

ENGINE_TYPE(Helpers::TimeScaleController, "Helpers.TimeScaleController") {
    t.Operation("SetTimeScale", &Helpers::TimeScaleController::SetTimeScale);
}
