/*
 * Holds the world's tween cores and steps them in the tween phase. New cores enter through Hold,
 * which numbers and indexes them; calls by id or target take their candidates from the index and
 * act on them in ForEachListed. Callbacks can call back into the manager at that point, so _walks
 * counts the loops in progress and Compact removes nothing until it is back to zero.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <array>

#include "engine/core/world.h"
#include "engine/tween/jump_tween.h"
#include "engine/tween/punch_tween.h"

namespace engine::tween {

TweenManager::TweenManager(World& world) : _world(world) {
    _phase = world.TweenPhase.Connect([this] { Update(); });
}

TweenManager::~TweenManager() {
    _phase.Disconnect();
    for (auto& t : _tweens) {
        t->Kill();
        // A core can outlive the manager through another shared pointer; delisting clears its
        // pointer to the index, which is destroyed with the manager.
        t->Delist();
    }
}

void TweenManager::Hold(std::shared_ptr<detail::TweenCore> core) {
    // Serials rise in the same order as the list grows, so the index's lists, sorted by serial,
    // agree with it.
    core->Enlist(_index, _made++);
    _tweens.push_back(std::move(core));
}

Tween TweenManager::Add(std::shared_ptr<detail::TweenCore> core, float duration) {
    core->duration = duration > 0 ? duration : 0;
    Tween handle(core);
    Hold(std::move(core));
    return handle;
}

Tween TweenManager::Punch(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, float duration,
                          int vibrato, float elasticity) {
    return Add(std::make_shared<detail::PunchTween>(std::move(get), std::move(set), punch, vibrato, elasticity), duration);
}

Tween TweenManager::Jump(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float jumpPower, int jumps,
                         float duration) {
    return Add(std::make_shared<detail::JumpTween>(std::move(get), std::move(set), end, jumpPower, jumps), duration);
}

Tween TweenManager::DelayedCall(float seconds, std::function<void()> fn, bool unscaled) {
    // The wait is the interval's duration, not its delay, so completing the tween early runs `fn`
    // at once. With 0 seconds it runs at the tween's first step.
    Tween t = Add(std::make_shared<detail::IntervalTween>(), seconds);
    t.SetUnscaled(unscaled).OnComplete(std::move(fn));
    return t;
}

Sequence TweenManager::NewSequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    Sequence handle(core);
    // Goes straight to Hold, since an empty sequence has no duration to set yet.
    Hold(std::move(core));
    return handle;
}

void TweenManager::Update() {
    const Time& time = _world.GetTime();
    const double scaled = time.DeltaTime();
    const double unscaled = time.UnscaledDeltaTime();
    ++_walks;
    // Tweens added by callbacks land past `n` and wait for the next frame. Nothing leaves the list
    // during the walk, so the core outlives its step even if the list grows meanwhile.
    const std::size_t n = _tweens.size();
    // Goes by index because a callback that adds a tween may reallocate the vector.
    for (std::size_t i = 0; i < n; ++i) {
        detail::TweenCore* t = _tweens[i].get();
        // A part stays listed until the next Compact, but its sequence drives it; stepping it here
        // too would advance it twice.
        if (t->Done() || t->InSequence()) continue;
        t->Step(t->unscaled ? unscaled : scaled);
    }
    --_walks;
    Compact();
}

void TweenManager::Compact() {
    // KillAll called from a callback during Update stops here; the killed tweens leave when Update
    // compacts at its end.
    if (_walks > 0) return;
    std::erase_if(_tweens, [](const std::shared_ptr<detail::TweenCore>& t) {
        // Parts of a sequence leave as well: the sequence holds its own shared pointer to them,
        // and once delisted they are no longer found by id or target.
        if (!t->Done() && !t->InSequence()) return false;
        t->Delist();
        return true;
    });
}

namespace {
bool Running(const detail::TweenCore& t) { return !t.Done() && !t.InSequence() && !t.TargetLost(); }

auto HasId(const TweenId& id) {
    return [&id](const detail::TweenCore& t) { return t.Id() == id; };
}
auto HasTarget(Object& target) {
    // Target() is null once the object is gone, so an old entry listed under a reused address does
    // not match.
    return [&target](const detail::TweenCore& t) { return t.Target() == &target; };
}
auto KillAction(bool complete) {
    return [complete](detail::TweenCore& t) {
        if (complete) t.Complete(true);
        t.Kill();
    };
}
auto CompleteAction(bool withCallbacks) {
    return [withCallbacks](detail::TweenCore& t) { t.Complete(withCallbacks); };
}
}  // namespace

// Works in two passes: first it collects the running matches, then it acts on them. The match runs
// only in the first pass, before any callback.
template <class Match, class Action>
int TweenManager::ForEachListed(const std::vector<detail::TweenCore*>* listed, Match match, Action action) {
    if (!listed) return 0;
    // A snapshot, because completing a tween runs callbacks that may add, end or re-list others.
    // Most calls name a tween or two, which the snapshot keeps without allocating.
    std::array<detail::TweenCore*, 8> few;
    std::vector<detail::TweenCore*> many;
    std::size_t found = 0;
    for (detail::TweenCore* t : *listed) {
        if (!Running(*t) || !match(*t)) continue;
        // The ninth match copies the eight stored so far into `many` and is then appended there;
        // later matches only append.
        if (found == few.size()) many.assign(few.begin(), few.end());
        if (found < few.size())
            few[found] = t;
        else
            many.push_back(t);
        ++found;
    }
    detail::TweenCore* const* hits = many.empty() ? few.data() : many.data();
    // Keeps the raw pointers in the snapshot valid: a callback may end these tweens, but Compact
    // will not free them.
    ++_walks;
    int count = 0;
    for (std::size_t i = 0; i < found; ++i) {
        detail::TweenCore* t = hits[i];
        // An earlier action may have ended this one. If two tweens share an id and completing the
        // first kills the second, the result is 1.
        if (t->Done()) continue;
        action(*t);
        ++count;
    }
    // Does not compact, so tweens ended here stay in the list, marked done, until a later Compact.
    --_walks;
    return count;
}

int TweenManager::Kill(const TweenId& id, bool complete) {
    return ForEachListed(_index.WithId(id), HasId(id), KillAction(complete));
}
int TweenManager::Kill(Object& target, bool complete) {
    return ForEachListed(_index.WithTarget(target), HasTarget(target), KillAction(complete));
}
int TweenManager::Complete(const TweenId& id, bool withCallbacks) {
    return ForEachListed(_index.WithId(id), HasId(id), CompleteAction(withCallbacks));
}
int TweenManager::Complete(Object& target, bool withCallbacks) {
    return ForEachListed(_index.WithTarget(target), HasTarget(target), CompleteAction(withCallbacks));
}

void TweenManager::KillAll() {
    for (auto& t : _tweens) t->Kill();
    Compact();
}

namespace {
template <class Match>
bool AnyRunning(const std::vector<detail::TweenCore*>* listed, Match match) {
    // Only reads and runs no callbacks, so it needs neither a snapshot nor the walk count. A null
    // list answers false.
    return listed && std::any_of(listed->begin(), listed->end(), [&](const detail::TweenCore* t) {
               return Running(*t) && match(*t);
           });
}
}  // namespace

bool TweenManager::IsTweening(const TweenId& id) const { return AnyRunning(_index.WithId(id), HasId(id)); }

bool TweenManager::IsTweening(Object& target) const { return AnyRunning(_index.WithTarget(target), HasTarget(target)); }

std::size_t TweenManager::ActiveCount() const {
    // Counted one by one because the list can still hold ended tweens and sequence parts, which
    // its size would include.
    return static_cast<std::size_t>(
        std::count_if(_tweens.begin(), _tweens.end(), [](const auto& t) { return Running(*t); }));
}

}  // namespace engine::tween
