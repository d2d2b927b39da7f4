#pragma once
#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace Vortanix {

/// Adds `enemies` to the run report (`world.Service<EnemyReport>()`, made by the first Enemy):
/// `alive`, `dead` and `byKind`, the living units counted by the name of the template they came from
/// (the name of its root object).
class EnemyReport {
public:
    explicit EnemyReport(engine::World& world);
    /// The report member as it stands now.
    static nlohmann::json Summary(engine::World& world);
};

}  // namespace Vortanix
