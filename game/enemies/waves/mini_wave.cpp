/*
 * Loads and saves a mini-wave through the type registry and sums the enemies it plans to send.
 * Loading also repairs a pass ratio that could never open the gate to the next mini-wave.
 */
#include "game/enemies/waves/mini_wave.h"

#include <limits>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace Vortanix::WaveLogic {

int MiniWave::CalcualteTotalEnemyCount() const {
    int total = 0;
    for (const MicroWave& micro : microWaves) total += micro.PlannedCount();
    return total;
}

void MiniWave::ReadJson(const nlohmann::json& j, const engine::FieldContext& ctx) {
    engine::TypeRegistry::ReadFields(*engine::TypeRegistry::Find<MiniWave>(), this, j, ctx);
    // Written as "greater than zero" so that a NaN also falls through to the repair.
    if (wavePassRatio > 0) return;
    const engine::FieldContext at = ctx.At("wavePassRatio");
    engine::Log::Warning(fmt::format("{}: {}: a wavePassRatio of {} never lets the next mini-wave go; the smallest "
                                     "positive ratio is used (the gate opens when this mini-wave is dead)",
                                     at.file.empty() ? "<data>" : at.file, at.path, wavePassRatio));
    // With 20 enemies, one survivor is a share of 0.05, still above this value; only a share of 0
    // falls below it.
    wavePassRatio = std::numeric_limits<float>::min();
}

nlohmann::json MiniWave::WriteJson() const {
    return engine::TypeRegistry::WriteFields(*engine::TypeRegistry::Find<MiniWave>(), this);
}

}  // namespace Vortanix::WaveLogic

ENGINE_TYPE(Vortanix::WaveLogic::MiniWave, "Vortanix.WaveLogic.MiniWave") {
    using R = Vortanix::WaveLogic::MiniWave;
    t.Field("wavePassRatio", &R::wavePassRatio).Field("microWaves", &R::microWaves);
}
