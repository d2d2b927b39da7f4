/*
 * Joins a running death count with a scan of the world made whenever a summary is asked for, so no
 * list of living units has to be kept up to date.
 */
#include "game/enemies/base/enemy_report.h"

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "game/enemies/base/enemy.h"

namespace Vortanix {

EnemyReport::EnemyReport(engine::World& world) {
    world.reportWriters.push_back([this, &world](nlohmann::json& report) { report["enemies"] = Summary(world); });
}

nlohmann::json EnemyReport::Summary(engine::World& world) const {
    int alive = 0;
    nlohmann::json byKind = nlohmann::json::object();
    for (Enemy* enemy : world.FindAll<Enemy>()) {
        if (enemy->IsDead()) continue;
        ++alive;
        const std::string& kind = enemy->Owner().Name();
        // A name not met yet starts from 0, so two units called the same give 1, then 2.
        byKind[kind] = byKind.value(kind, 0) + 1;
    }
    return {{"alive", alive}, {"dead", _deaths}, {"byKind", byKind}};
}

}  // namespace Vortanix
