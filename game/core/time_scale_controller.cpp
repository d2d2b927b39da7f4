#include "game/core/time_scale_controller.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace Helpers {

void TimeScaleController::OnCreated() { _fixedDeltaTime = GetWorld().GetTime().FixedDeltaTime(); }

void TimeScaleController::SetTimeScale(float scale) {
    auto& time = GetWorld().GetTime();
    time.SetTimeScale(scale);
    time.SetFixedDeltaTime(_fixedDeltaTime * time.TimeScale());
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::TimeScaleController, "Helpers.TimeScaleController") {
    t.Operation("SetTimeScale", &Helpers::TimeScaleController::SetTimeScale);
}
