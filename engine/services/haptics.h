#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

#include "engine/core/event.h"
#include "engine/core/world.h"
#include "engine/services/player_preferences.h"

namespace engine::services {

/// Preset vibration patterns; None plays nothing.
enum class HapticPreset { None = -1, Selection = 0, Success = 1, Warning = 2, Failure = 3, LightImpact = 4,
                          MediumImpact = 5, HeavyImpact = 6, RigidImpact = 7, SoftImpact = 8 };

/// Haptic feedback: the window back end connects Played to a rumble device when one exists; the
/// latest played presets are also recorded (headless runs and tests read them). Nothing plays while
/// the player has switched haptics off (PlayerPreferences::hapticsOn) or `enabled` is false.
/// One per world: World::Service<Haptics>().
class Haptics {
public:
    /// Presets kept in `played`; older ones are dropped, so a long run does not grow it.
    static constexpr std::size_t kRecorded = 64;

    explicit Haptics(World& world) : _world(world) {}

    void Play(HapticPreset preset) {
        if (!enabled || preset == HapticPreset::None) return;
        if (const auto* prefs = _world.FindService<PlayerPreferences>(); prefs && !prefs->hapticsOn) return;
        if (played.size() >= kRecorded) played.pop_front();
        played.push_back(preset);
        ++playedCount;
        Played.Raise(preset);
    }

    Event<HapticPreset> Played;
    /// The latest presets played, oldest first (at most kRecorded).
    std::deque<HapticPreset> played;
    /// Presets played since the world started.
    std::int64_t playedCount = 0;
    bool enabled = true;

private:
    World& _world;
};

}  // namespace engine::services
