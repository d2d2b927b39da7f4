#pragma once
#include <limits>

#include "engine/services/haptics.h"
#include "game/core/singleton.h"

namespace Managers {

/// The one way triggers play haptic patterns: a pattern asked for sooner than `minBreak` seconds of
/// game time after the last one played is dropped, not queued.
class HapticManager : public Helpers::Singleton<HapticManager> {
public:
    float minBreak = 0;      ///< seconds [Limits: >= 0]
    bool showHaptic = false;  ///< not read

    /// Plays `presetType` through the haptics service unless the last pattern is too recent.
    void Haptic(engine::services::HapticPreset presetType);

private:
    double _lastHapticTime = -std::numeric_limits<double>::infinity();
};

}  // namespace Managers
