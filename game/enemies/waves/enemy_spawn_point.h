#pragma once
#include "engine/core/ref.h"
#include "game/enemies/base/enemy_type.h"

namespace Vortanix::WaveLogic {

class CustomGrid2D;

/// The grid one kind of enemy appears on at a spawn point.
struct EnemySpawnPoint {
    EnemyType enemyType = EnemyType::Human;
    engine::Ref<CustomGrid2D> spawnArea;
};

}  // namespace Vortanix::WaveLogic
