#pragma once
#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_id.h"

namespace engine::tween {

/// A weak handle to a running tween (made by TweenManager or the Do... shortcuts). Once the tween has
/// finished, been killed or lost its target, the handle reads as not active and every call is a
/// no-op, so keeping a handle past its tween is safe. Settings are meant to be made right after the
/// tween is created (they chain); the tween first moves in the next tween phase of the frame and reads
/// its start value then, after its delay.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::weak_ptr<detail::TweenCore> core) : _core(std::move(core)) {}

    /// Still running (or waiting for its delay).
    bool IsActive() const;

    /// The progress curve; OutQuad unless set (punches start Linear, sequences Linear).
    Tween& SetEase(Ease ease);
    /// [Limits: >= 0] Seconds to wait before starting (on the tween's own clock, scaled or not).
    Tween& SetDelay(float seconds);
    Tween& SetId(TweenId id);
    /// Kill / Complete by target find the tween through this object; when the object is destroyed (or
    /// handed out again by the pool) the tween ends silently, without touching its setter.
    Tween& SetTarget(Object& target);
    /// The duration given at creation is then a speed in units per second (degrees for rotations),
    /// and the real duration is the distance from the start value to the end over that speed.
    /// Not for tweens inside a sequence (there the value stays seconds).
    Tween& SetSpeedBased(bool speedBased = true);
    /// Runs on unscaled time: the time scale (even 0) does not slow it.
    Tween& SetUnscaled(bool unscaled = true);
    /// [Limits: count >= 1, or -1 for forever] Restart jumps back to the start each loop; Yoyo goes
    /// back and forth. A tween that loops forever never completes by itself.
    Tween& SetLoops(int count, LoopType type = LoopType::Restart);
    /// Called after every change of the value, including the last.
    Tween& OnStep(std::function<void()> fn);
    /// Called once when the tween reaches its end (or is completed); not when it is killed.
    Tween& OnComplete(std::function<void()> fn);

    /// Stops the tween where it is; with complete, first jumps to the end and runs OnComplete.
    void Kill(bool complete = false);
    /// Jumps to the end value; with callbacks, runs OnStep and OnComplete once. Then the tween is over.
    void Complete(bool withCallbacks = true);

    /// Internal: the shared state, null once the manager has let go of it (at the end of the tween
    /// phase in which, or after which, the tween ended).
    std::shared_ptr<detail::TweenCore> Core() const { return _core.lock(); }

protected:
    std::weak_ptr<detail::TweenCore> _core;
};

}  // namespace engine::tween
