#pragma once
#include <vector>

#include "engine/core/event.h"

namespace engine {
class World;
}

namespace engine::services {

/// Preset vibration patterns.
enum class HapticPreset { Selection = 0, Success = 1, Warning = 2, Failure = 3, LightImpact = 4, MediumImpact = 5,
                          HeavyImpact = 6, RigidImpact = 7, SoftImpact = 8 };

/// Haptic feedback: the window back end connects Played to a rumble device when one exists; every
/// played preset is also recorded (headless runs and tests read it). One per world:
/// World::Service<Haptics>().
class Haptics {
public:
    explicit Haptics(World&) {}
    void Play(HapticPreset preset) {
        if (!enabled) return;
        played.push_back(preset);
        Played.Raise(preset);
    }
    Event<HapticPreset> Played;
    std::vector<HapticPreset> played;
    bool enabled = true;
};

}  // namespace engine::services
