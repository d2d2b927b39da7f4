#pragma once
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_index.h"
#include "engine/tween/value_tween.h"

namespace engine {
class World;
}

namespace engine::tween {

/// The world's tweens (`world.Service<TweenManager>()`), advanced once per frame in the tween phase,
/// each on scaled or unscaled frame time. Tweens made before the tween phase of a frame move in it;
/// tweens made by callbacks during the phase move from the next frame on. Callbacks may make, kill and
/// complete tweens freely. Kill, Complete and IsTweening by id or target cost in the number of tweens
/// they name, not in the number running; tweens with the same id or target are reached in the order
/// they were made.
class TweenManager {
public:
    explicit TweenManager(World& world);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// Tweens a value of type float, Vec2, Vec3, Quat or Color from what `get` answers when the tween
    /// starts to `end` over `duration` seconds, writing it through `set`. The getter and setter must
    /// stay valid while the tween runs: give the tween a target (SetTarget) when they reach into an
    /// object that may go away.
    template <class T>
    Tween To(std::type_identity_t<std::function<T()>> get, std::type_identity_t<std::function<void(T)>> set, T end,
             float duration) {
        static_assert(detail::kTweenable<T>, "tweens move float, Vec2, Vec3, Quat or Color values");
        return Add(std::make_shared<detail::ValueTween<T>>(std::move(get), std::move(set), end), duration);
    }
    /// The same on a variable that outlives the tween.
    template <class T>
    Tween To(T& value, std::type_identity_t<T> end, float duration) {
        T* p = &value;
        return To<T>([p] { return *p; }, [p](T v) { *p = v; }, end, duration);
    }

    /// Springs a vector away by `punch` and back to where it started, over `duration` seconds, with
    /// `vibrato` swings per second (at least one) whose backward swings reach `elasticity` (0..1) of
    /// the forward ones. It ends exactly at the start value.
    Tween Punch(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float duration, int vibrato = 10,
                float elasticity = 1);
    /// Moves a point to `end` in `jumps` hops (at least one) of `jumpPower` units high over `duration`.
    Tween Jump(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float jumpPower, int jumps,
               float duration);
    /// Calls `fn` once after `seconds` of game time (or of unscaled time); a tween, so it can carry an id
    /// or a target and be killed.
    Tween DelayedCall(float seconds, std::function<void()> fn, bool unscaled = false);
    /// An empty sequence to fill with Append / Join / AppendInterval / AppendCallback.
    Sequence NewSequence();

    /// Kills every running tween with this id (completing it first when `complete`); returns how many.
    int Kill(const TweenId& id, bool complete = false);
    /// Kills every running tween with this target.
    int Kill(Object& target, bool complete = false);
    /// Completes every running tween with this id (see Tween::Complete); returns how many.
    int Complete(const TweenId& id, bool withCallbacks = true);
    int Complete(Object& target, bool withCallbacks = true);
    /// Kills every tween, without callbacks.
    void KillAll();

    /// Whether a tween with this id (or target) is running.
    bool IsTweening(const TweenId& id) const;
    bool IsTweening(Object& target) const;
    /// Running tweens (a sequence counts once).
    std::size_t ActiveCount() const;

private:
    Tween Add(std::shared_ptr<detail::TweenCore> core, float duration);
    void Hold(std::shared_ptr<detail::TweenCore> core);
    void Update();
    template <class Match, class Action>
    int ForEachListed(const std::vector<detail::TweenCore*>* listed, Match match, Action action);
    void Compact();

    World& _world;
    // Creation order. Ended tweens leave at the end of the tween phase (or on KillAll), never while
    // the list or the index is being walked, so raw pointers taken during a walk stay valid.
    std::vector<std::shared_ptr<detail::TweenCore>> _tweens;
    detail::TweenIndex _index;
    std::uint64_t _made = 0;
    int _walks = 0;
    Connection _phase;
};

}  // namespace engine::tween
