/*
 * Carries one tween through its delay, start, progress and end. Step and Complete share Start, and
 * both give up at once when _done is set. Code run by Start or Apply may end the tween, so _done
 * is read again after them.
 */
#include "engine/tween/tween_core.h"

#include <cmath>

#include "engine/tween/tween_index.h"

namespace engine::tween::detail {

namespace {
// Slack for float frame lengths summed in double: 30 frames of 1/60 s must reach 0.5 s.
constexpr double kSlack = 1e-6;
}  // namespace

void TweenCore::SetId(TweenId id) {
    // The index finds the list through the present id, so the entry has to come out before the id
    // changes.
    if (_index) _index->RemoveId(*this);
    _id = std::move(id);
    if (_index) _index->AddId(*this);
}

void TweenCore::SetTarget(Object& target) {
    if (_index) _index->RemoveTarget(*this);
    _target.Reset(&target);
    _targetKey = &target;
    if (_index) _index->AddTarget(*this);
}

void TweenCore::Enlist(TweenIndex& index, std::uint64_t serial) {
    _serial = serial;
    _index = &index;
    _index->Add(*this);
}

void TweenCore::Delist() {
    if (_index) _index->Remove(*this);
    _index = nullptr;
}

void TweenCore::Start() {
    _started = true;
    OnStart();
    if (speedBased && !_inSequence) {
        // A distance of 10 at speed 4 gives 2.5 seconds.
        float speed = duration;
        duration = speed > 0 ? Distance() / speed : 0;
    }
}

void TweenCore::Finish() {
    // Set before the callbacks, so one that completes this tween again returns early instead of
    // finishing twice.
    _done = true;
    if (onStep) onStep();
    if (onComplete) onComplete();
}

bool TweenCore::Step(double dt) {
    if (_done) return false;
    if (TargetLost()) {
        _done = true;
        return false;
    }
    if (!_started) {
        _delayElapsed += dt;
        if (_delayElapsed + kSlack < delay) return true;
        // Time past the delay goes into the tween: 0.52 s elapsed on a 0.5 s delay leaves 0.02 s.
        // The max cuts off the tiny negative that the slack lets through.
        dt = std::max(0.0, _delayElapsed - delay);
        Start();
        if (_done) return false;
    }
    _elapsed += dt;
    const double total = TotalDuration();
    // A zero-length tween repeated forever would never end; it ends after one step.
    if (duration <= 0 || (total >= 0 && _elapsed + kSlack >= total)) {
        Apply(FinalProgress());
        if (!_done) Finish();
        return false;
    }
    const double loopIndex = std::floor(_elapsed / duration);
    float t = static_cast<float>((_elapsed - loopIndex * duration) / duration);
    // With duration 2 and 3.5 s elapsed, the loop index is 1 and t is 0.75; being an odd loop,
    // yoyo shows 0.25.
    if (loopType == LoopType::Yoyo && static_cast<long long>(loopIndex) % 2 == 1) t = 1 - t;
    Apply(t);
    if (_done) return false;
    if (onStep) onStep();
    return !_done;
}

void TweenCore::Complete(bool withCallbacks) {
    if (_done) return;
    if (TargetLost()) {
        _done = true;
        return;
    }
    if (!_started) Start();
    JumpToEnd(withCallbacks);
    if (_done) return;
    if (withCallbacks)
        Finish();
    else
        _done = true;
}

}  // namespace engine::tween::detail
