#pragma once

#include "engine/core/event.h"

namespace engine {
class World;
}

namespace engine::services {

/// The player's comfort choices, read by the systems they affect: the mixer (sound, music), the
/// haptics service and the feedback player (reduced motion). Whoever changes a value calls Changed so
/// that it is honoured at once; keeping the values across launches is the game's business.
/// One per world: World::Service<PlayerPreferences>().
class PlayerPreferences {
public:
    explicit PlayerPreferences(World&) {}

    bool soundOn = true;
    bool musicOn = true;
    bool hapticsOn = true;
    /// No camera shake, no flashes faster than 3 per second, no time freeze.
    bool reducedMotion = false;

    /// Raised after any value above changed.
    Event<> Changed;
};

}  // namespace engine::services
