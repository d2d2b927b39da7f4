#pragma once
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/field_codec.h"
#include "game/enemies/waves/micro_wave.h"

namespace Vortanix::WaveLogic {

/// Micro-waves sent out together; the next mini-wave of the wave waits until the share of this one's
/// enemies still alive falls strictly below `wavePassRatio`.
struct MiniWave : engine::detail::CustomJsonField {
    /// [Limits: > 0] A ratio above 1 lets the next mini-wave go at once. A file's ratio of 0 or less
    /// (which would hold the gate shut for ever) is read as the smallest positive ratio, with a warning:
    /// the gate then opens when the last enemy of this mini-wave has died.
    float wavePassRatio = 0.5f;
    std::vector<MicroWave> microWaves;

    /// Sum of the micro-waves' counts (skipped ones count nothing).
    int CalcualteTotalEnemyCount() const;

    void ReadJson(const nlohmann::json& j, const engine::FieldContext& ctx);
    nlohmann::json WriteJson() const;
};

}  // namespace Vortanix::WaveLogic
