#include "game/economy/collectables/money_earn_punch.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/tween/shortcuts.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"

namespace Vortanix {

void MoneyEarnPunch::OnCreated() {
    if (auto* actions = Managers::ActionManager::Instance())
        _moneyChanged = actions->OnGameMoneyChanged.Connect([this](float money) { HandleMoneyChanged(money); });
    if (auto* core = Managers::CoreManager::Instance()) previousMoney = core->GameMoney();
}

void MoneyEarnPunch::OnDestroyed() { _moneyChanged.Disconnect(); }

void MoneyEarnPunch::HandleMoneyChanged(float money) {
    if (money > previousMoney) {
        engine::Transform& t = GetTransform();
        // A punch still running ends at its rest scale first, so punches never stack up the scale.
        engine::tween::DoComplete(t, /*withCallbacks=*/false);
        engine::tween::DoPunchScale(t, engine::Vec3(punchScale), punchDuration, /*vibrato=*/1, /*elasticity=*/1);
    }
    previousMoney = money;
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::MoneyEarnPunch, "Vortanix.MoneyEarnPunch") {
    using P = Vortanix::MoneyEarnPunch;
    t.Field("punchScale", &P::punchScale).Field("punchDuration", &P::punchDuration);
    t.Field("previousMoney", &P::previousMoney);
}
