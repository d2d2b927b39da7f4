/*
 * Forwards handle calls to the shared core. Each call locks the weak pointer first, which keeps
 * the core alive until the call returns, even through callbacks; when the lock fails, nothing
 * happens.
 */
#include "engine/tween/tween.h"

namespace engine::tween {

bool Tween::IsActive() const {
    auto c = _core.lock();
    return c && !c->Done() && !c->TargetLost();
}

Tween& Tween::SetEase(Ease ease) {
    if (auto c = _core.lock()) c->ease = ease;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // The comparison also turns NaN into 0.
    if (auto c = _core.lock()) c->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetId(TweenId id) {
    if (auto c = _core.lock()) c->SetId(std::move(id));
    return *this;
}

Tween& Tween::SetTarget(Object& target) {
    if (auto c = _core.lock()) c->SetTarget(target);
    return *this;
}

Tween& Tween::SetSpeedBased(bool speedBased) {
    // Ignored after the start, because Start is where a speed is turned into a duration, and it
    // runs once.
    if (auto c = _core.lock(); c && !c->Started()) c->speedBased = speedBased;
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (auto c = _core.lock()) c->unscaled = unscaled;
    return *this;
}

Tween& Tween::SetLoops(int count, LoopType type) {
    if (auto c = _core.lock(); c && c->CanLoop()) {
        // Any negative count becomes -1 (forever) and 0 becomes a single pass, so -5 loops
        // forever.
        c->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
        c->loopType = type;
    }
    return *this;
}

Tween& Tween::OnStep(std::function<void()> fn) {
    if (auto c = _core.lock()) c->onStep = std::move(fn);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (auto c = _core.lock()) c->onComplete = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    auto c = _core.lock();
    if (!c) return;
    if (complete) c->Complete(true);
    c->Kill();
}

void Tween::Complete(bool withCallbacks) {
    if (auto c = _core.lock()) c->Complete(withCallbacks);
}

}  // namespace engine::tween
