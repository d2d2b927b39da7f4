#include "game/enemies/waves/wave_report.h"

#include "engine/core/world.h"
#include "engine/store/settings_store.h"
#include "game/core/save_keys.h"
#include "game/enemies/waves/wave_spawner.h"

namespace Vortanix::WaveLogic {

WaveReport::WaveReport(engine::World& world) : _world(world) {
    world.reportWriters.push_back([this](nlohmann::json& report) {
        nlohmann::json s = Summary();
        report["wave"] = s["wave"];
        report["session"] = s["session"];
    });
}

nlohmann::json WaveReport::Summary() const {
    WaveSpawner* spawner = WaveSpawner::Exists() ? WaveSpawner::Instance() : nullptr;
    const int index = _world.Service<engine::SettingsStore>().GetInt(Managers::SaveKeys::WaveIndex.name,
                                                                     Managers::SaveKeys::WaveIndex.fallback);
    nlohmann::json wave = {{"index", index},
                           {"total", spawner ? spawner->TotalWaveCount() : 0},
                           {"deadThisWave", spawner ? spawner->WaveDeadCount() : 0},
                           {"totalDead", spawner ? spawner->TotalDeadCount() : 0},
                           {"alive", spawner ? spawner->TotalActiveEnemies() : 0}};
    return {{"wave", wave}, {"session", {{"result", result}}}};
}

}  // namespace Vortanix::WaveLogic
