#pragma once
// Internal: a tween of one value reached through a getter and a setter.
#include <cmath>
#include <functional>
#include <type_traits>

#include "engine/core/math.h"
#include "engine/tween/tween_core.h"

namespace engine::tween::detail {

template <class T>
inline constexpr bool kTweenable = std::is_same_v<T, float> || std::is_same_v<T, Vec3> || std::is_same_v<T, Quat> ||
                                   std::is_same_v<T, Color> || std::is_same_v<T, Vec2>;

// Interpolation does not clamp `t`, so overshooting eases carry the value past the end.
inline float Interpolate(float a, float b, float t) { return a + (b - a) * t; }
inline Vec2 Interpolate(Vec2 a, Vec2 b, float t) { return a + (b - a) * t; }
inline Vec3 Interpolate(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
inline Color Interpolate(const Color& a, const Color& b, float t) { return engine::Lerp(a, b, t); }
/// Rotations take the shorter way round.
inline Quat Interpolate(const Quat& a, const Quat& b, float t) { return glm::normalize(glm::slerp(a, b, t)); }

// Distances for speed-based tweens: units for numbers and vectors, degrees for rotations, the length of
// the RGBA difference for colours.
inline float DistanceBetween(float a, float b) { return std::abs(b - a); }
inline float DistanceBetween(Vec2 a, Vec2 b) { return glm::length(b - a); }
inline float DistanceBetween(Vec3 a, Vec3 b) { return glm::length(b - a); }
inline float DistanceBetween(const Color& a, const Color& b) { return glm::length(b.ToVec4() - a.ToVec4()); }
inline float DistanceBetween(const Quat& a, const Quat& b) {
    float d = std::min(1.f, std::abs(glm::dot(a, b)));
    return glm::degrees(2 * std::acos(d));
}

template <class T>
class ValueTween : public TweenCore {
public:
    ValueTween(std::function<T()> get, std::function<void(T)> set, T end)
        : _get(std::move(get)), _set(std::move(set)), _end(end), _start(end) {}

protected:
    void OnStart() override { _start = _get(); }
    float Distance() const override { return DistanceBetween(_start, _end); }
    void Apply(float t) override { _set(Interpolate(_start, _end, Eased(t))); }

private:
    std::function<T()> _get;
    std::function<void(T)> _set;
    T _end;
    T _start;
};

}  // namespace engine::tween::detail
