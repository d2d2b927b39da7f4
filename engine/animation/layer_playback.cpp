#include "engine/animation/layer_playback.h"

#include <algorithm>
#include <cmath>

namespace engine::animation {
namespace {

/// The one or two motions of a 1-D blend at parameter value `p`: indices into s.blend and the weight of
/// the second (b < 0: the first alone).
void BlendPair(const ControllerState& s, float p, int& a, int& b, float& weightB) {
    const auto& m = s.blend;
    const int n = static_cast<int>(m.size());
    a = 0;
    b = -1;
    weightB = 0;
    if (p <= m.front().threshold) return;
    if (p >= m.back().threshold) {
        a = n - 1;
        return;
    }
    for (int i = 0; i + 1 < n; ++i) {
        if (p >= m[i + 1].threshold) continue;
        a = i;
        b = i + 1;
        weightB = (p - m[i].threshold) / (m[i + 1].threshold - m[i].threshold);
        return;
    }
}

/// Calls fn(clip index, weight within the state) for each clip the state plays now.
template <class Fn>
void ForEachStateClip(const ControllerState& s, const std::vector<ParameterValue>& params, Fn fn) {
    if (s.clip >= 0) return fn(s.clip, 1.f);
    if (s.blend.empty()) return;
    int a, b;
    float wb;
    BlendPair(s, params[static_cast<std::size_t>(s.blendParameter)].f, a, b, wb);
    if (wb < 1) fn(s.blend[static_cast<std::size_t>(a)].clip, 1 - wb);
    if (b >= 0 && wb > 0) fn(s.blend[static_cast<std::size_t>(b)].clip, wb);
}

bool StateLoops(const AnimatorController& c, const ControllerState& s) {
    int clip = s.clip >= 0 ? s.clip : (s.blend.empty() ? -1 : s.blend.front().clip);
    return clip >= 0 && c.clips[static_cast<std::size_t>(clip)].clip->loop;
}

bool Holds(const TransitionCondition& cond, const ControllerParameter& p, const ParameterValue& v) {
    const float value = p.kind == ParameterKind::Int ? static_cast<float>(v.i) : v.f;
    switch (cond.mode) {
        case ConditionMode::Greater:
            return value > cond.value;
        case ConditionMode::Less:
            return value < cond.value;
        case ConditionMode::Equals:
            return static_cast<float>(v.i) == cond.value;
        case ConditionMode::NotEquals:
            return static_cast<float>(v.i) != cond.value;
        case ConditionMode::True:
        case ConditionMode::TriggerSet:
            return v.b;
        case ConditionMode::False:
            return !v.b;
    }
    return false;
}

void CollectEvents(const AnimatorController& c, const ControllerState& s, const std::vector<ParameterValue>& params,
                   double from, double to, bool includeFrom, std::vector<const ClipEvent*>& out) {
    ForEachStateClip(s, params, [&](int index, float) {
        const AnimationClip& clip = *c.clips[static_cast<std::size_t>(index)].clip;
        if (clip.events.empty()) return;
        const double len = clip.length;
        double a = from * len, b = to * len;
        if (!clip.loop) {
            a = std::min(a, len);
            b = std::min(b, len);
        }
        for (const ClipEvent& e : clip.events)
            for (int n = TimesPassed(a, b, e.time, clip.loop ? len : 0, includeFrom); n > 0; --n) out.push_back(&e);
    });
}

}  // namespace

int TimesPassed(double from, double to, double at, double period, bool includeFrom) {
    if (to < at) return 0;
    if (period <= 0) return (from < at || (includeFrom && from <= at)) ? 1 : 0;
    const double last = std::floor((to - at) / period);  // the last k with at + k * period <= to
    double first = 0;                                    // the first k after `from`
    if (from >= at) {
        const double k = (from - at) / period;
        first = std::floor(k) + 1;
        if (includeFrom && k == std::floor(k)) first -= 1;
    }
    return last >= first ? static_cast<int>(last - first + 1) : 0;
}

void LayerPlayback::Reset(const ControllerLayer& layer) {
    _current = Playhead{layer.states.empty() ? -1 : layer.defaultState, 0, true};
    _previous = Playhead{};
    _fading = false;
    _fadeElapsed = _fadeDuration = 0;
}

double LayerPlayback::StateLength(const AnimatorController& c, const ControllerState& s,
                                  const std::vector<ParameterValue>& params) {
    double length = 0;
    ForEachStateClip(s, params,
                     [&](int clip, float w) { length += w * c.clips[static_cast<std::size_t>(clip)].clip->length; });
    return length > 0 ? length : 1.0;  // an empty state counts its loops in seconds
}

void LayerPlayback::AddClips(const AnimatorController& c, const ControllerState& s,
                             const std::vector<ParameterValue>& params, double time, float weight, ActiveClips& out) {
    ForEachStateClip(s, params, [&](int index, float w) {
        if (w * weight <= 0 || out.count == 4) return;
        const AnimationClip& clip = *c.clips[static_cast<std::size_t>(index)].clip;
        double t = time * clip.length;
        t = clip.loop ? t - std::floor(time) * clip.length : std::min(t, static_cast<double>(clip.length));
        out.items[out.count++] = ActiveClip{index, w * weight, static_cast<float>(t)};
    });
}

ActiveClips LayerPlayback::Clips(const AnimatorController& c, const ControllerLayer& layer,
                                 const std::vector<ParameterValue>& params) const {
    ActiveClips out;
    if (_current.state < 0) return out;
    const float w = _fading ? _fadeElapsed / _fadeDuration : 1.f;
    if (_fading)
        AddClips(c, layer.states[static_cast<std::size_t>(_previous.state)], params, _previous.time, 1 - w, out);
    AddClips(c, layer.states[static_cast<std::size_t>(_current.state)], params, _current.time, w, out);
    return out;
}

void LayerPlayback::Advance(const AnimatorController& c, const ControllerLayer& layer,
                            std::vector<ParameterValue>& params, float dt, std::vector<const ClipEvent*>* events) {
    if (_current.state < 0) return;
    auto advance = [&](Playhead& h) {
        const ControllerState& s = layer.states[static_cast<std::size_t>(h.state)];
        const double before = h.time;
        h.time += dt * s.speed / StateLength(c, s, params);
        if (events) CollectEvents(c, s, params, before, h.time, h.fresh, *events);
        return before;
    };
    if (_fading) {
        advance(_previous);
        _previous.fresh = false;
    }
    const bool fresh = _current.fresh;
    const double before = advance(_current);
    _current.fresh = false;

    if (_fading) {
        _fadeElapsed += dt;
        if (_fadeElapsed >= _fadeDuration) _fading = false;
        return;  // a cross-fade runs to its end before the next transition
    }
    const ControllerState& s = layer.states[static_cast<std::size_t>(_current.state)];
    for (const ControllerTransition& t : s.transitions) {
        if (t.exitTime >= 0) {
            const double period = StateLoops(c, s) && t.exitTime < 1 ? 1.0 : 0.0;
            if (TimesPassed(before, _current.time, t.exitTime, period, fresh) == 0) continue;
        }
        bool hold = true;
        for (const TransitionCondition& cond : t.conditions)
            hold = hold && Holds(cond, c.parameters[static_cast<std::size_t>(cond.parameter)],
                                 params[static_cast<std::size_t>(cond.parameter)]);
        if (!hold) continue;
        for (const TransitionCondition& cond : t.conditions)
            if (cond.mode == ConditionMode::TriggerSet) params[static_cast<std::size_t>(cond.parameter)].b = false;
        _previous = _current;
        _current = Playhead{t.to, 0, true};
        _fading = t.duration > 0;
        _fadeElapsed = 0;
        _fadeDuration = t.duration;
        return;
    }
}

}  // namespace engine::animation
