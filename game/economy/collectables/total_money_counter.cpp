#include "game/economy/collectables/total_money_counter.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/core/save_keys.h"
#include "game/economy/economy_report.h"

namespace Vortanix {

namespace Keys = Managers::SaveKeys;

float TotalMoneyCounter::TotalMoney() const {
    return GetWorld().Service<engine::SettingsStore>().GetFloat(Keys::TotalMoney.name, Keys::TotalMoney.fallback);
}

void TotalMoneyCounter::SetTotalMoney(float value) {
    GetWorld().Service<engine::SettingsStore>().SetFloat(Keys::TotalMoney.name, value);
}

void TotalMoneyCounter::OnCreated() {
    if (!RegisterInstance()) return;
    EconomyReport::Of(GetWorld());
    if (auto* actions = Managers::ActionManager::Instance())
        _moneyChanged = actions->OnGameMoneyChanged.Connect([this](float money) { HandleMoneyChanged(money); });
    auto* core = Managers::CoreManager::Instance();
    _lastMoney =
        core ? core->GameMoney()
             : GetWorld().Service<engine::SettingsStore>().GetFloat(Keys::MainMoney.name, Keys::MainMoney.fallback);
}

void TotalMoneyCounter::OnDestroyed() { _moneyChanged.Disconnect(); }

void TotalMoneyCounter::HandleMoneyChanged(float money) {
    const float rise = money - _lastMoney;
    if (rise > 0) SetTotalMoney(TotalMoney() + rise);
    _lastMoney = money;
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::TotalMoneyCounter, "Vortanix.TotalMoneyCounter") {}
