#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/tween/tween.h"

namespace engine::tween {

namespace detail {

/// Internal: plays its parts on its own clock. Parts are laid out when added; each part reads its
/// start value when its turn comes, so a part that follows another starts where that one ended.
class SequenceCore : public TweenCore {
public:
    SequenceCore() {
        ease = Ease::Linear;
        // Sequences mostly have a few parts: one allocation holds them.
        _parts.reserve(4);
    }

    bool CanTake(const TweenCore& part) const;
    void Append(std::shared_ptr<TweenCore> part);
    void Join(std::shared_ptr<TweenCore> part);
    void AppendInterval(float seconds);
    void AppendCallback(std::function<void()> fn);
    void Kill() override;
    bool CanLoop() const override { return false; }

protected:
    void Apply(float t) override;
    void JumpToEnd(bool withCallbacks) override;

private:
    struct Part {
        std::shared_ptr<TweenCore> tween;  // null for a callback
        std::function<void()> callback;
        double start = 0;
        double span = 0;
        double played = 0;
        bool fired = false;
    };
    void Place(std::shared_ptr<TweenCore> part, double start);

    std::vector<Part> _parts;
    double _lastStart = 0;
    double _end = 0;
};

}  // namespace detail

/// A tween made of other tweens, intervals and callbacks, laid out in time. Parts must be fresh
/// tweens (not yet started, not in another sequence) and are added before the sequence starts; from
/// then on the sequence drives them (their own unscaled flag no longer matters, the sequence's does).
/// Kill and Complete by id or target see the sequence, not its parts. Loops do not apply to sequences.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::weak_ptr<detail::SequenceCore> core);

    /// Adds `part` after everything added so far.
    Sequence& Append(const Tween& part);
    /// Adds `part` to start together with the part added last.
    Sequence& Join(const Tween& part);
    /// [Limits: >= 0] Adds a pause at the end.
    Sequence& AppendInterval(float seconds);
    /// Adds a call at the end (it runs once, when the sequence's time reaches it).
    Sequence& AppendCallback(std::function<void()> fn);

private:
    std::shared_ptr<detail::SequenceCore> Seq() const;
    std::shared_ptr<detail::TweenCore> Take(const Tween& part) const;
};

}  // namespace engine::tween
