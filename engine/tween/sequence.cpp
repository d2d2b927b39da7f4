/*
 * Plays tweens and callbacks on one shared timeline that is itself a tween. The Sequence handle
 * vets tweens through Take and passes them to SequenceCore, which gives each a start and a span
 * and lengthens its own duration to fit. Apply turns eased progress into seconds and steps the
 * parts that are due. Building must be over before the sequence starts, since the handle refuses
 * later additions.
 */
#include "engine/tween/sequence.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine::tween {

namespace detail {

namespace {
// Seconds by which a part may begin early, so rounding just below a start does not hold it back.
constexpr double kSlack = 1e-6;

double SpanOf(const TweenCore& t) {
    double total = t.TotalDuration();
    // A part looping forever would hold the sequence forever; it counts as one loop.
    if (total < 0) total = t.duration;
    return static_cast<double>(t.delay) + total;
}
}  // namespace

bool SequenceCore::CanTake(const TweenCore& part) const {
    return &part != this && !Started() && !Done() && !part.Started() && !part.Done() && !part.InSequence();
}

void SequenceCore::Place(std::shared_ptr<TweenCore> part, double start) {
    // Once marked, the tween fails CanTake, so it cannot be added a second time.
    part->MarkInSequence();
    Part p;
    p.span = SpanOf(*part);
    p.start = start;
    p.tween = std::move(part);
    _lastStart = start;
    // The end only grows: joining a 1 s part beside a 3 s one at start 0 leaves it at 3.
    _end = std::max(_end, start + p.span);
    duration = static_cast<float>(_end);
    _parts.push_back(std::move(p));
}

void SequenceCore::Append(std::shared_ptr<TweenCore> part) { Place(std::move(part), _end); }

void SequenceCore::Join(std::shared_ptr<TweenCore> part) { Place(std::move(part), _lastStart); }

// The last start stays put, so after a 2 s part at 0 and a 1 s interval, Join places at 0 but
// Append at 3.
void SequenceCore::AppendInterval(float seconds) {
    _end += seconds > 0 ? seconds : 0;
    duration = static_cast<float>(_end);
}

void SequenceCore::AppendCallback(std::function<void()> fn) {
    Part p;
    p.callback = std::move(fn);
    p.start = _end;
    _parts.push_back(std::move(p));
}

void SequenceCore::Kill() {
    for (auto& p : _parts)
        if (p.tween) p.tween->Kill();
    TweenCore::Kill();
}

void SequenceCore::Apply(float t) {
    const double now = static_cast<double>(Eased(t)) * _end;
    // Index loop: a callback may kill the sequence (and so its parts) while we walk them.
    for (std::size_t i = 0; i < _parts.size() && !Done(); ++i) {
        Part& p = _parts[i];
        if (now + kSlack < p.start) continue;
        if (!p.tween) {
            if (!p.fired) {
                // Set before the call, so a callback that re-enters the sequence is not fired
                // again.
                p.fired = true;
                if (p.callback) p.callback();
            }
            continue;
        }
        if (p.tween->Done()) continue;
        // Each part gets only the time it still lacks: with start 1, span 2 and 0.5 played, now =
        // 2 steps it by 0.5. If the ease runs backwards the step is zero, so parts do not rewind.
        double local = std::min(now - p.start, p.span);
        double dt = std::max(0.0, local - p.played);
        p.played += dt;
        p.tween->Step(dt);
    }
}

void SequenceCore::JumpToEnd(bool withCallbacks) {
    for (std::size_t i = 0; i < _parts.size() && !Done(); ++i) {
        Part& p = _parts[i];
        if (!p.tween) {
            if (!p.fired) {
                // Marked even when callbacks are suppressed, so a skipped one cannot fire later.
                p.fired = true;
                if (withCallbacks && p.callback) p.callback();
            }
        } else if (!p.tween->Done()) {
            p.tween->Complete(withCallbacks);
        }
    }
}

}  // namespace detail

Sequence::Sequence(std::weak_ptr<detail::SequenceCore> core) : Tween(std::weak_ptr<detail::TweenCore>(core.lock())) {}

std::shared_ptr<detail::SequenceCore> Sequence::Seq() const {
    // The downcast relies on the constructor having stored a SequenceCore; an expired handle
    // yields null.
    return std::static_pointer_cast<detail::SequenceCore>(_core.lock());
}

std::shared_ptr<detail::TweenCore> Sequence::Take(const Tween& part) const {
    auto seq = Seq();
    auto core = part.Core();
    // An expired handle on either side is ignored without a log line.
    if (!seq || !core) return nullptr;
    if (!seq->CanTake(*core)) {
        Log::Error("Tween sequence: a part must be a fresh tween added before the sequence starts");
        return nullptr;
    }
    return core;
}

Sequence& Sequence::Append(const Tween& part) {
    if (auto core = Take(part)) Seq()->Append(std::move(core));
    return *this;
}

Sequence& Sequence::Join(const Tween& part) {
    if (auto core = Take(part)) Seq()->Join(std::move(core));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (auto seq = Seq(); seq && !seq->Started()) seq->AppendInterval(seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    if (auto seq = Seq(); seq && !seq->Started()) seq->AppendCallback(std::move(fn));
    return *this;
}

}  // namespace engine::tween
