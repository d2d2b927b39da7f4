#pragma once
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/field_codec.h"
#include "game/enemies/waves/mini_wave.h"

namespace Vortanix::WaveLogic {

/// One numbered wave: a countdown, then its mini-waves one after another.
struct Wave : engine::detail::CustomJsonField {
    /// Seconds of countdown before the first mini-wave. [Limits: >= 0]
    float startDelay = 5;
    std::vector<MiniWave> miniWave;
    /// Set when the file's entry is not a wave at all (an error line said where): the spawner passes
    /// over it without a countdown, so the waves after it, and the win, still come.
    bool skipped = false;

    /// Sum of the mini-waves' enemy counts.
    int CalculateTotalEnemies() const;

    void ReadJson(const nlohmann::json& j, const engine::FieldContext& ctx);
    nlohmann::json WriteJson() const;
};

}  // namespace Vortanix::WaveLogic
