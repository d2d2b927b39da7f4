#pragma once
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {
class Component;
class World;
}

namespace Vortanix {

/// Shots, hits and kills of the player's weapons per weapon type, for the run report's "weapons"
/// member. A world service: `WeaponStats::Of(world)`.
class WeaponStats {
public:
    struct Counts {
        long long shots = 0;
        long long hits = 0;
        long long kills = 0;
    };

    explicit WeaponStats(engine::World& world);
    /// The weapon type's member name ("Rifle", "RocketLauncher", ...).
    static std::string WeaponName(int weaponType);
    static WeaponStats& Of(engine::World& world);

    void RecordShots(int weaponType, int count);
    /// A hit that damaged a living target; `killed` when that hit left it dead.
    void RecordHit(int weaponType, bool killed);
    /// A kill not made by a hit counted here (a poisoning running out a unit's health).
    void RecordKill(int weaponType);
    /// Whether a weapon part counts in the stats: it sits on the player's car.
    static bool OnPlayerCar(const engine::Component& part);
    /// The counts of one type (zeros when nothing was counted).
    Counts Get(int weaponType) const;
    /// {"Rifle": {"shots": n, "hits": n, "kills": n}, ...}: every type counted, and every weapon type
    /// switched on in the player's rig.
    nlohmann::json ToJson() const;

private:
    std::map<int, Counts> _counts;
};

}  // namespace Vortanix
