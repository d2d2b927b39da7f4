#include "game/economy/economy_report.h"

#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "game/core/array_store.h"
#include "game/core/save_keys.h"

namespace Vortanix {

EconomyReport::EconomyReport(engine::World& world) : _world(world) {
    world.reportWriters.push_back([this](nlohmann::json& report) { report["economy"] = Summary(); });
}

EconomyReport& EconomyReport::Of(engine::World& world) { return world.Service<EconomyReport>(); }

void EconomyReport::Count(Kind kind) {
    switch (kind) {
        case Kind::Coin:
            ++_coins;
            break;
        case Kind::HealthPack:
            ++_healthPacks;
            break;
        case Kind::Magnet:
            ++_magnets;
            break;
    }
}

int EconomyReport::Collected(Kind kind) const {
    switch (kind) {
        case Kind::Coin:
            return _coins;
        case Kind::HealthPack:
            return _healthPacks;
        case Kind::Magnet:
            return _magnets;
    }
    return 0;
}

nlohmann::json EconomyReport::Summary() const {
    namespace Keys = Managers::SaveKeys;
    auto& store = _world.Service<engine::SettingsStore>();
    // Read quietly: an unreadable log has been reported (and set aside) by the consumable controller.
    nlohmann::json used = nlohmann::json::array();
    if (store.HasKey(Keys::Consumables.name))
        for (const std::string& guid : Helpers::ArrayStore::GetStringArray(store, Keys::Consumables.name))
            used.push_back(guid);
    return {{"gameMoney", store.GetFloat(Keys::MainMoney.name, Keys::MainMoney.fallback)},
            {"totalMoney", store.GetFloat(Keys::TotalMoney.name, Keys::TotalMoney.fallback)},
            {"collected", {{"coins", _coins}, {"healthPacks", _healthPacks}, {"magnets", _magnets}}},
            {"consumablesUsed", used}};
}

}  // namespace Vortanix
