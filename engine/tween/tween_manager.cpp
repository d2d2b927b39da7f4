#include "engine/tween/tween_manager.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/tween/jump_tween.h"
#include "engine/tween/punch_tween.h"

namespace engine::tween {

TweenManager::TweenManager(World& world) : _world(world) {
    _phase = world.TweenPhase.Connect([this] { Update(); });
}

TweenManager::~TweenManager() {
    _phase.Disconnect();
    for (auto& t : _tweens) t->Kill();
}

Tween TweenManager::Add(std::shared_ptr<detail::TweenCore> core, float duration) {
    core->duration = duration > 0 ? duration : 0;
    _tweens.push_back(core);
    return Tween(core);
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
    Tween t = Add(std::make_shared<detail::IntervalTween>(), seconds);
    t.SetUnscaled(unscaled).OnComplete(std::move(fn));
    return t;
}

Sequence TweenManager::NewSequence() {
    auto core = std::make_shared<detail::SequenceCore>();
    _tweens.push_back(core);
    return Sequence(core);
}

void TweenManager::Update() {
    const Time& time = _world.GetTime();
    const double scaled = time.DeltaTime();
    const double unscaled = time.UnscaledDeltaTime();
    _updating = true;
    // Tweens added by callbacks land past `n` and wait for the next frame; the shared pointer is copied
    // because the vector may grow while a tween runs.
    const std::size_t n = _tweens.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::shared_ptr<detail::TweenCore> t = _tweens[i];
        if (t->Done() || t->InSequence()) continue;
        t->Step(t->unscaled ? unscaled : scaled);
    }
    _updating = false;
    Compact();
}

void TweenManager::Compact() {
    if (_updating) return;
    std::erase_if(_tweens, [](const std::shared_ptr<detail::TweenCore>& t) { return t->Done() || t->InSequence(); });
}

template <class Match, class Action>
int TweenManager::ForEachMatching(Match match, Action action) {
    // A snapshot, because completing a tween runs callbacks that may add or end others.
    std::vector<std::shared_ptr<detail::TweenCore>> hits;
    for (auto& t : _tweens)
        if (!t->Done() && !t->InSequence() && !t->TargetLost() && match(*t)) hits.push_back(t);
    int count = 0;
    for (auto& t : hits) {
        if (t->Done()) continue;
        action(*t);
        ++count;
    }
    Compact();
    return count;
}

namespace {
auto HasId(const TweenId& id) {
    return [&id](const detail::TweenCore& t) { return t.id == id; };
}
auto HasTarget(Object& target) {
    return [&target](const detail::TweenCore& t) { return t.hasTarget && t.target.Get() == &target; };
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

int TweenManager::Kill(const TweenId& id, bool complete) { return ForEachMatching(HasId(id), KillAction(complete)); }
int TweenManager::Kill(Object& target, bool complete) { return ForEachMatching(HasTarget(target), KillAction(complete)); }
int TweenManager::Complete(const TweenId& id, bool withCallbacks) {
    return ForEachMatching(HasId(id), CompleteAction(withCallbacks));
}
int TweenManager::Complete(Object& target, bool withCallbacks) {
    return ForEachMatching(HasTarget(target), CompleteAction(withCallbacks));
}

void TweenManager::KillAll() {
    for (auto& t : _tweens) t->Kill();
    Compact();
}

bool TweenManager::IsTweening(const TweenId& id) const {
    return std::any_of(_tweens.begin(), _tweens.end(), [&](const auto& t) {
        return !t->Done() && !t->InSequence() && !t->TargetLost() && t->id == id;
    });
}

bool TweenManager::IsTweening(Object& target) const {
    return std::any_of(_tweens.begin(), _tweens.end(), [&](const auto& t) {
        return !t->Done() && !t->InSequence() && t->hasTarget && t->target.Get() == &target;
    });
}

std::size_t TweenManager::ActiveCount() const {
    return static_cast<std::size_t>(std::count_if(_tweens.begin(), _tweens.end(), [](const auto& t) {
        return !t->Done() && !t->InSequence() && !t->TargetLost();
    }));
}

}  // namespace engine::tween
