#pragma once
// Internal: the state every kind of tween shares (timing, delay, loops, callbacks, target). The
// manager owns cores through shared pointers; handles (Tween, Sequence) hold weak ones.
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_id.h"

namespace engine::tween {

enum class LoopType { Restart, Yoyo };

namespace detail {

class TweenIndex;

class TweenCore {
public:
    virtual ~TweenCore() = default;

    // --- settings, applied by the handle -------------------------------------------------------
    float duration = 0;  // seconds; units per second while speedBased, until the tween starts
    float delay = 0;
    Ease ease = Ease::OutQuad;
    bool speedBased = false;
    bool unscaled = false;
    int loops = 1;  // -1: forever
    LoopType loopType = LoopType::Restart;
    std::function<void()> onStep;
    std::function<void()> onComplete;

    // --- identity, for Kill / Complete by id or by target ----------------------------------------
    const TweenId& Id() const { return _id; }
    void SetId(TweenId id);
    /// The target while it lives; null when none was given or once it is gone.
    Object* Target() const { return _target.Get(); }
    /// The object given as target, kept after it is gone: the key the manager's index lists it under.
    const Object* TargetKey() const { return _targetKey; }
    void SetTarget(Object& target);

    // --- the manager's bookkeeping ---------------------------------------------------------------
    /// Creation order among the manager's tweens.
    std::uint64_t Serial() const { return _serial; }
    /// Listed in `index` as the `serial`-th tween; id and target changes keep the listing up to date.
    void Enlist(TweenIndex& index, std::uint64_t serial);
    /// Out of the index for good: the manager has let go of the tween.
    void Delist();

    // --- state ---------------------------------------------------------------------------------
    bool Started() const { return _started; }
    bool Done() const { return _done; }
    bool InSequence() const { return _inSequence; }
    void MarkInSequence() { _inSequence = true; }
    /// A tween whose target was destroyed (or recycled by the pool) ends without callbacks.
    bool TargetLost() const { return _targetKey && !_target; }
    /// Seconds from the end of the delay to the end of the last loop (after the start for speed-based
    /// tweens; a speed-based tween inside a sequence keeps its value as seconds). Negative: forever.
    double TotalDuration() const {
        if (loops < 0) return -1;
        return static_cast<double>(duration > 0 ? duration : 0) * (loops > 0 ? loops : 1);
    }

    /// Advances by `dt` seconds; false once the tween has ended (completed, killed or lost its target).
    bool Step(double dt);
    /// Jumps to the end state; with callbacks it runs OnStep and OnComplete once. Then it is done.
    void Complete(bool withCallbacks);
    /// Ends the tween where it stands, without callbacks.
    virtual void Kill() { _done = true; }
    /// Sequences do not loop.
    virtual bool CanLoop() const { return true; }

protected:
    /// Reads start values; runs once, when the delay is over (or on Complete before that).
    virtual void OnStart() {}
    /// Distance from start to end, for speed-based tweens (after OnStart).
    virtual float Distance() const { return 0; }
    /// Shows the state at linear progress `t` in [0, 1] of one loop (eases are for the subclass).
    virtual void Apply(float t) = 0;
    /// Shows the final state when completed early; sequences also settle their parts here.
    virtual void JumpToEnd(bool withCallbacks) { Apply(FinalProgress()); }

    float Eased(float t) const { return Evaluate(ease, t); }
    /// Progress shown at the very end: 0 after an even number of yoyo loops, else 1.
    float FinalProgress() const { return (loopType == LoopType::Yoyo && loops > 0 && loops % 2 == 0) ? 0.f : 1.f; }

private:
    void Start();
    void Finish();

    TweenId _id;
    Ref<Object> _target;
    const Object* _targetKey = nullptr;
    TweenIndex* _index = nullptr;
    std::uint64_t _serial = 0;
    bool _started = false;
    bool _done = false;
    bool _inSequence = false;
    double _delayElapsed = 0;
    double _elapsed = 0;
};

/// A tween that changes nothing: intervals and delayed calls.
class IntervalTween : public TweenCore {
protected:
    void Apply(float) override {}
};

}  // namespace detail
}  // namespace engine::tween
