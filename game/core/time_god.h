#pragma once

#include "engine/core/event.h"
#include "game/core/singleton.h"

namespace Helpers {

/// Sets, or smoothly changes, the global time scale while keeping the physics step in proportion, so
/// the number of physics steps per game second stays the same. A level load puts the scale back to 1
/// unless the game is paused (the pause owns the scale then).
class TimeGod : public Singleton<TimeGod> {
public:
    static constexpr const char* LerpId = "time_scale_lerp";

    /// Seconds of real time a smooth change takes.
    float lerpDuration = 0.1f;
    /// The physics step at time scale 1: the world's step when the scale is 1 at creation, else the
    /// engine's default, so a controller made during a slow-motion does not take the slowed step.
    float fixedDeltaTime = 0.02f;

    void SetTimeScale(float scale);
    /// Tweens the scale to `scale` over `lerpDuration` real seconds; a new call replaces a running one.
    void LerpTimeScale(float scale);
    void RestoreTimeScale(bool lerp);

    void OnCreated() override;

private:
    engine::ScopedConnection _levelLoaded;
};

}  // namespace Helpers
