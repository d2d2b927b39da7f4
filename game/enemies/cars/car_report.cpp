/*
 * Adds the car counters to the world's report under "cars", through a writer that keeps this
 * object's address, so the object must outlive the writer's use.
 */
#include "game/enemies/cars/car_report.h"

#include <nlohmann/json.hpp>

#include "engine/core/world.h"

namespace Vortanix {

CarReport::CarReport(engine::World& world) {
    world.reportWriters.push_back([this](nlohmann::json& report) { report["cars"] = ToJson(); });
}

CarReport& CarReport::Of(engine::World& world) { return world.Service<CarReport>(); }

nlohmann::json CarReport::ToJson() const {
    return {{"spawned", _spawned}, {"killed", _killed}, {"suicides", _suicides}, {"playerDamage", _playerDamage}};
}

}  // namespace Vortanix
