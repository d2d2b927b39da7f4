/*
 * Counts shots, hits and kills per weapon type and adds them to the world's report. The
 * constructor registers a report writer, so the numbers are read when the report is written, not
 * when they are recorded. Types are plain integers here and become names only in ToJson.
 */
#include "game/weapons/weapon_stats.h"

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/weapon_type.h"

namespace Vortanix {

std::string WeaponStats::WeaponName(int type) {
    static const char* const kNames[] = {"Rifle",     "RocketLauncher", "SideSaw",    "WreckBall",
                                         "FireTrail", "Shield",         "MineSpawner"};
    // Type 1 gives "RocketLauncher", while 7 and -1 fall outside the table and give "Weapon7" and
    // "Weapon-1".
    if (type >= 0 && type < static_cast<int>(std::size(kNames))) return kNames[type];
    return "Weapon" + std::to_string(type);
}

WeaponStats::WeaponStats(engine::World& world) {
    // The writer captures this, so the service must live as long as the world may call it.
    world.reportWriters.push_back([this](nlohmann::json& report) { report["weapons"] = ToJson(); });
}

WeaponStats& WeaponStats::Of(engine::World& world) { return world.Service<WeaponStats>(); }

void WeaponStats::RecordShots(int weaponType, int count) { _counts[weaponType].shots += count; }

void WeaponStats::RecordHit(int weaponType, bool killed) {
    Counts& c = _counts[weaponType];
    ++c.hits;
    // A killing hit is counted here in full; calling RecordKill for it too would count the kill
    // twice.
    if (killed) ++c.kills;
}

void WeaponStats::RecordKill(int weaponType) { ++_counts[weaponType].kills; }

bool WeaponStats::OnPlayerCar(const engine::Component& part) {
    if (!PlayerController::Exists()) return false;
    PlayerController* player = PlayerController::Instance();
    ::RCarController* rig = part.GetComponentInParent<::RCarController>();
    return player && rig && player->RCarController() == rig;
}

WeaponStats::Counts WeaponStats::Get(int weaponType) const {
    auto it = _counts.find(weaponType);
    return it == _counts.end() ? Counts{} : it->second;
}

nlohmann::json WeaponStats::ToJson() const {
    // Works on a copy, so active guns that have not been used show up with zeros without adding
    // entries to _counts; try_emplace leaves existing counts alone.
    std::map<int, Counts> all = _counts;
    PlayerController* player = PlayerController::Exists() ? PlayerController::Instance() : nullptr;
    if (player && player->RCarController())
        for (WeaponType type : player->RCarController()->activeGuns) all.try_emplace(type);
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [type, c] : all)
        out[WeaponName(type)] = {{"shots", c.shots}, {"hits", c.hits}, {"kills", c.kills}};
    return out;
}

}  // namespace Vortanix
