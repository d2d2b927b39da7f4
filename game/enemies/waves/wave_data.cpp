#include "game/enemies/waves/wave_data.h"

#include "engine/core/type_registry.h"

ENGINE_TYPE(Vortanix::WaveLogic::WaveData, "Vortanix.WaveLogic.WaveData") {
    t.Field("waves", &Vortanix::WaveLogic::WaveData::waves);
}
