#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class World;
namespace render {
class Camera;
}
namespace ui {
class Image;
}
}  // namespace engine

namespace engine::feedback {

/// Runs the screen-wide feedback effects of a world on unscaled time: the camera shake, the flash
/// overlay and the time freeze, plus effects waiting out their delay. They belong to the world, not
/// to the object that asked for them, so a freeze asked for by an enemy that is then destroyed still
/// gives the time scale back. Honours PlayerPreferences::reducedMotion: no shake, no freeze, and no
/// flash sooner than kReducedFlashInterval after the last one. One per world:
/// World::Service<FeedbackDirector>().
class FeedbackDirector {
public:
    /// Least unscaled seconds between two flashes under reduced motion (at most 3 per second).
    static constexpr float kReducedFlashInterval = 1.f / 3.f;

    explicit FeedbackDirector(World& world);

    /// Shakes the main camera's view by up to `amplitude` world units, `frequency` swings per second,
    /// fading out over `seconds`. A weaker shake than the one running is ignored.
    void Shake(float amplitude, float frequency, float seconds);
    /// Covers the screen with `color` and fades it out over `seconds`.
    void Flash(Color color, float seconds);
    /// Holds the time scale at `scale` (> 0) for `seconds` of unscaled time, then gives back the
    /// scale that was in force. Nothing when the clock is stopped (a paused game). A freeze asked for
    /// while one runs lengthens it. While the game is paused during a freeze the countdown waits;
    /// when anything else sets another scale meanwhile, the freeze ends and leaves that scale alone.
    void Freeze(float scale, float seconds);
    /// Runs `fn` after `seconds` of unscaled time (at once for 0).
    void After(float seconds, std::function<void()> fn);

    /// The view offset applied to the main camera this frame.
    Vec3 ShakeOffset() const { return _shakeOffset; }
    /// Opacity of the flash overlay now (0 when none).
    float FlashAlpha() const;
    bool Frozen() const { return _frozen; }

private:
    bool ReducedMotion() const;
    void Tick();
    void TickShake(float dt);
    void TickFlash(float dt);
    void TickFreeze(float dt);
    ui::Image* FlashImage();

    World& _world;
    ScopedConnection _phase;

    struct Delayed {
        double at;
        std::function<void()> fn;
    };
    std::vector<Delayed> _delayed;

    Ref<render::Camera> _shaken;
    Vec3 _shakeOffset{0};
    float _shakeAmplitude = 0, _shakeFrequency = 0, _shakeDuration = 0, _shakeElapsed = 0;

    Ref<ui::Image> _flashImage;
    Color _flashColor{1, 1, 1, 0};
    float _flashDuration = 0, _flashElapsed = 0;
    double _lastFlashAt = -1e9;

    bool _frozen = false;
    float _freezeScale = 0, _savedScale = 1, _freezeLeft = 0;
    std::int64_t _freezeStartFrame = 0;
};

}  // namespace engine::feedback
