#include "game/core/time_god.h"

#include <algorithm>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/tween/tween_manager.h"
#include "game/core/action_manager.h"
#include "game/core/time_scale_controller.h"

namespace Helpers {

namespace {
constexpr float kDefaultStep = 0.02f;
}

void TimeGod::OnCreated() {
    if (!RegisterInstance()) return;
    const auto& time = GetWorld().GetTime();
    fixedDeltaTime = time.TimeScale() == 1.f ? time.FixedDeltaTime() : kDefaultStep;
    if (auto* actions = Managers::ActionManager::Instance())
        _levelLoaded = actions->OnNewLevelLoaded.Connect([this] {
            // A paused game keeps its stopped clock; the pause gives the scale back when it ends.
            if (GetWorld().GetTime().TimeScale() > 0) RestoreTimeScale(false);
        });
}

void TimeGod::SetTimeScale(float scale) { ApplyTimeScale(GetWorld().GetTime(), fixedDeltaTime, scale); }

void TimeGod::LerpTimeScale(float scale) {
    auto& tweens = GetWorld().Service<engine::tween::TweenManager>();
    tweens.Kill(engine::tween::TweenId(std::string(LerpId)));
    tweens
        .To<float>([this] { return GetWorld().GetTime().TimeScale(); }, [this](float v) { SetTimeScale(v); }, scale,
                   lerpDuration)
        .SetId(engine::tween::TweenId(std::string(LerpId)))
        .SetTarget(Owner())
        .SetUnscaled();
}

void TimeGod::RestoreTimeScale(bool lerp) {
    if (lerp) return LerpTimeScale(1);
    GetWorld().Service<engine::tween::TweenManager>().Kill(engine::tween::TweenId(std::string(LerpId)));
    SetTimeScale(1);
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::TimeGod, "Helpers.TimeGod") {
    using C = Helpers::TimeGod;
    t.Field("lerpDuration", &C::lerpDuration).AtLeast(0);
    t.Operation("SetTimeScale", &C::SetTimeScale).Operation("LerpTimeScale", &C::LerpTimeScale);
    t.Operation("RestoreTimeScale", &C::RestoreTimeScale);
}
