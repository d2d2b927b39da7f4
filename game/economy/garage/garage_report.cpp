#include "game/economy/garage/garage_report.h"

#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "game/economy/garage/garage_controller.h"

namespace Vortanix {

GarageReport::GarageReport(engine::World& world) : _world(world) {
    world.reportWriters.push_back([this](nlohmann::json& report) { report["garage"] = Summary(); });
}

GarageReport& GarageReport::Of(engine::World& world) { return world.Service<GarageReport>(); }

nlohmann::json GarageReport::Summary() const {
    auto& store = _world.Service<engine::SettingsStore>();
    GarageController* garage = GarageController::Exists() ? GarageController::Instance() : nullptr;
    const float price = garage ? garage->NextPrice() : -1.f;
    return {{"carLevel", store.GetInt(GarageController::CarLevelKey, 0)},
            {"deposited", store.GetFloat(GarageController::DepositedMoneyKey, 0.f)},
            {"nextPrice", price >= 0 ? nlohmann::json(price) : nlohmann::json()},
            {"offersShown", _offersShown},
            {"picked", _picked}};
}

}  // namespace Vortanix
