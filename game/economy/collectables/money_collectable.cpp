#include "game/economy/collectables/money_collectable.h"

#include "engine/core/type_registry.h"
#include "game/core/core_manager.h"
#include "game/economy/economy_report.h"

namespace Vortanix {

void MoneyCollectable::Collect() {
    if (isCollected) return;
    Collectable::Collect();
    _effect = OnDestroyed.Connect([this] { EarnMoney(); });
}

void MoneyCollectable::EarnMoney() {
    EconomyReport::Of(GetWorld()).Count(EconomyReport::Kind::Coin);
    if (auto* core = Managers::CoreManager::Instance()) core->EarnMoney(value);
}

void MoneyCollectable::OnDespawn() {
    Collectable::OnDespawn();
    // A coin taken back before it arrived credits nothing, in this life or the next.
    _effect.Disconnect();
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::MoneyCollectable, "Vortanix.MoneyCollectable") {
    t.Base<Vortanix::Collectable>();
    t.Field("value", &Vortanix::MoneyCollectable::value);
}
