#include "game/enemies/waves/wave.h"

#include "engine/core/type_registry.h"

namespace Vortanix::WaveLogic {

int Wave::CalculateTotalEnemies() const {
    int total = 0;
    for (const MiniWave& mini : miniWave) total += mini.CalcualteTotalEnemyCount();
    return total;
}

void Wave::ReadJson(const nlohmann::json& j, const engine::FieldContext& ctx) {
    skipped = false;
    if (!j.is_object()) {
        ctx.Error("expected a wave (an object); it is skipped");
        skipped = true;
        return;
    }
    engine::TypeRegistry::ReadFields(*engine::TypeRegistry::Find<Wave>(), this, j, ctx);
    if (startDelay < 0) {
        ctx.At("startDelay").Error("a negative countdown; the wave starts at once");
        startDelay = 0;
    }
}

nlohmann::json Wave::WriteJson() const { return engine::TypeRegistry::WriteFields(*engine::TypeRegistry::Find<Wave>(), this); }

}  // namespace Vortanix::WaveLogic

ENGINE_TYPE(Vortanix::WaveLogic::Wave, "Vortanix.WaveLogic.Wave") {
    using R = Vortanix::WaveLogic::Wave;
    t.Field("startDelay", &R::startDelay).AtLeast(0).Field("miniWave", &R::miniWave);
}
