#pragma once
#include <string>

#include <nlohmann/json.hpp>

namespace engine {
class World;
}

namespace Vortanix::WaveLogic {

/// Adds `wave` (index, total, deadThisWave, totalDead, alive) and `session` (result: "playing",
/// "won" or "lost") to the run report; made by the first wave spawner (`world.Service<WaveReport>()`).
class WaveReport {
public:
    explicit WaveReport(engine::World& world);
    /// Where the session stands; the spawner sets it as games start and end.
    std::string result = "playing";
    /// The two report members as they stand now.
    nlohmann::json Summary() const;

private:
    engine::World& _world;
};

}  // namespace Vortanix::WaveLogic
