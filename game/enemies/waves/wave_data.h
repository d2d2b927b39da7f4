#pragma once
#include <vector>

#include "game/enemies/waves/wave.h"

namespace Vortanix::WaveLogic {

/// The waves of one level, in playing order (a data asset under data/waves/). The stored "WaveIndex"
/// points into `waves`.
struct WaveData {
    std::vector<Wave> waves;
};

}  // namespace Vortanix::WaveLogic
