#pragma once
#include <map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/enemies/waves/enemy_spawn_point.h"

namespace Vortanix::WaveLogic {

/// A place outside the arena where waves bring enemies in: one spawn grid per kind of enemy.
class SpawnPoint : public engine::Component {
public:
    /// [Limits: each enemy type at most once; a repeat is warned about and left out]
    std::vector<EnemySpawnPoint> enemySpawnPoints;

    /// The world position of cell `index` of the grid for `enemyType`. The world origin after the
    /// error line "Spawn area is filled" when that grid is full (or has no cells), and after an error
    /// naming the spawn point when it has no grid for that type.
    engine::Vec3 GetSpawnPoint(EnemyType enemyType, int index) const;
    /// The grid for `enemyType`; null when the spawn point has none (or it is gone).
    CustomGrid2D* SpawnArea(EnemyType enemyType) const;

    void OnCreated() override;

private:
    std::map<EnemyType, engine::Ref<CustomGrid2D>> _areas;
};

}  // namespace Vortanix::WaveLogic
