#include "game/economy/collectables/count_up_text.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/economy/collectables/iwave_counts.h"
#include "game/economy/collectables/total_money_counter.h"

namespace Vortanix {

// Read at every showing: a result screen shown again later counts up to the value of that moment.
void CountUpText::OnEnabled() {
    int target = 0;
    if (type == TotalMoneyEarned) {
        TotalMoneyCounter* counter = TotalMoneyCounter::Instance();
        if (!counter) return;
        target = static_cast<int>(counter->TotalMoney());
    } else {
        IWaveCounts* waves = GetWorld().FindFirst<IWaveCounts>();
        if (!waves) return;
        target = type == EnemyKilled ? waves->TotalDeadCount() : waves->WaveIndex();
    }
    StartRoutine(CountUp(target));
}

engine::Routine CountUpText::CountUp(int target) {
    float elapsed = 0;
    for (;;) {
        elapsed += GetWorld().GetTime().UnscaledDeltaTime();
        const float t = totalCountUpTime > 0 ? std::min(1.f, std::max(0.f, elapsed / totalCountUpTime)) : 1.f;
        UpdateText(std::to_string(static_cast<int>(static_cast<double>(target) * t)));
        if (elapsed >= totalCountUpTime) co_return;
        co_await engine::NextFrame{};
    }
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::CountUpText, "Vortanix.CountUpText") {
    using C = Vortanix::CountUpText;
    t.Base<Core::UI::TextController>();
    // Scene files keep "type" for the component's own type name, so the field is written "countType".
    t.Field("countType", &C::type).Field("totalCountUpTime", &C::totalCountUpTime);
}
