#include "game/enemies/waves/spawn_point.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "game/enemies/waves/custom_grid_2d.h"

namespace Vortanix::WaveLogic {

void SpawnPoint::OnCreated() {
    _areas.clear();
    for (const EnemySpawnPoint& entry : enemySpawnPoints) {
        if (!_areas.emplace(entry.enemyType, entry.spawnArea).second)
            engine::Log::Warning("Spawn point '" + Owner().Name() + "' names enemy type " +
                                 std::to_string(static_cast<int>(entry.enemyType)) + " twice; the first grid is used");
    }
}

CustomGrid2D* SpawnPoint::SpawnArea(EnemyType enemyType) const {
    auto it = _areas.find(enemyType);
    return it == _areas.end() ? nullptr : it->second.Get();
}

engine::Vec3 SpawnPoint::GetSpawnPoint(EnemyType enemyType, int index) const {
    CustomGrid2D* grid = SpawnArea(enemyType);
    if (!grid) {
        engine::Log::Error("Spawn point '" + Owner().Name() + "' has no spawn area for enemy type " +
                           std::to_string(static_cast<int>(enemyType)));
        return engine::Vec3(0);
    }
    if (grid->IsFilled()) {
        engine::Log::Error("Spawn area is filled");
        return engine::Vec3(0);
    }
    return grid->CalculateWorldPosition(index);
}

}  // namespace Vortanix::WaveLogic

ENGINE_TYPE(Vortanix::WaveLogic::EnemySpawnPoint, "Vortanix.WaveLogic.EnemySpawnPoint") {
    using R = Vortanix::WaveLogic::EnemySpawnPoint;
    t.Field("enemyType", &R::enemyType).Field("spawnArea", &R::spawnArea);
}

ENGINE_TYPE(Vortanix::WaveLogic::SpawnPoint, "Vortanix.WaveLogic.SpawnPoint") {
    t.Field("enemySpawnPoints", &Vortanix::WaveLogic::SpawnPoint::enemySpawnPoints);
}
