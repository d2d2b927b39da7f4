#pragma once
#include <nlohmann/json.hpp>

#include "engine/core/event.h"

namespace engine {
class World;
}

namespace Vortanix {

class Enemy;

/// Adds `enemies` to the run report (`world.Service<EnemyReport>()`, made by the first Enemy):
/// `alive`, `dead` (units killed since the run began, each once, also those already removed or back
/// in the pool) and `byKind`, the living units counted by the name of the template they came from
/// (the name of its root object).
class EnemyReport {
public:
    explicit EnemyReport(engine::World& world);
    /// Counts one unit's death (Enemy calls it once per life).
    void CountDeath() { ++_deaths; }
    /// Raised at each unit's death, once per life, after it is counted (sounds and effects listen).
    engine::Event<Enemy&> Died;
    /// The report member as it stands now.
    nlohmann::json Summary(engine::World& world) const;

private:
    int _deaths = 0;
};

}  // namespace Vortanix
