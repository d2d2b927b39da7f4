#pragma once
#include <nlohmann/json_fwd.hpp>

namespace engine {
class World;
}

namespace Vortanix {

/// The hostile cars' side of a run, for the run report's "cars" member (`CarReport::Of(world)`):
/// cars spawned and killed, suicide blasts, and the health the player's car lost to car contacts
/// (ramming and damaging volumes; blasts hurt through their explosion and are not counted here).
class CarReport {
public:
    explicit CarReport(engine::World& world);
    static CarReport& Of(engine::World& world);

    void RecordSpawn() { ++_spawned; }
    void RecordKill() { ++_killed; }
    void RecordSuicide() { ++_suicides; }
    void RecordPlayerDamage(float damage) { _playerDamage += damage; }

    int Spawned() const { return _spawned; }
    int Killed() const { return _killed; }
    int Suicides() const { return _suicides; }
    double PlayerDamage() const { return _playerDamage; }
    /// {"spawned": n, "killed": n, "suicides": n, "playerDamage": x}
    nlohmann::json ToJson() const;

private:
    int _spawned = 0;
    int _killed = 0;
    int _suicides = 0;
    double _playerDamage = 0;
};

}  // namespace Vortanix
