#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/field_codec.h"
#include "game/enemies/base/enemy_car_data.h"
#include "game/enemies/base/enemy_human_data.h"
#include "game/enemies/base/enemy_type.h"

namespace Vortanix::WaveLogic {

/// A group of one kind of enemy spawned together at one spawn point. Read from a wave file, where a
/// fault (a negative count, an unknown type, a template that is missing) is an error line naming the
/// file and the JSON path; such a micro-wave is kept in place, marked skipped, and spawns nothing.
struct MicroWave : engine::detail::CustomJsonField {
    /// `Car` spawns `carData`; `Human` spawns `humanData`.
    EnemyType type = EnemyType::Human;
    /// Index into the spawner's `spawnPoints`.
    int spawnPointIndex = 0;
    /// [Limits: >= 0]
    int count = 0;
    EnemyHumanData humanData;
    EnemyCarData carData;

    /// Set when the file's entry is faulty: the micro-wave spawns nothing and counts no enemies.
    bool skipped = false;
    /// "<file>: <JSON path>" of this entry, for error lines at spawn time; empty when made in code.
    std::string namedAt;

    bool IsCar() const { return type == EnemyType::Car; }
    /// The template spawned for `type`.
    const engine::TemplateRef& Template() const { return IsCar() ? carData.templ : humanData.templ; }
    /// Enemies it plans to spawn (0 when skipped).
    int PlannedCount() const { return skipped ? 0 : count; }
    /// `namedAt`, or a stand-in for a micro-wave made in code.
    std::string Place() const { return namedAt.empty() ? std::string("<wave data>") : namedAt; }

    void ReadJson(const nlohmann::json& j, const engine::FieldContext& ctx);
    nlohmann::json WriteJson() const;
};

}  // namespace Vortanix::WaveLogic
