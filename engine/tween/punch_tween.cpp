#include "engine/tween/punch_tween.h"

#include <algorithm>
#include <cmath>

namespace engine::tween::detail {

PunchTween::PunchTween(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, int vibrato, float elasticity)
    : _get(std::move(get)), _set(std::move(set)), _punch(punch), _vibrato(vibrato), _elasticity(math::Clamp01(elasticity)) {
    ease = Ease::Linear;
}

int PunchTween::Swings(int vibrato, float duration) {
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(vibrato) * duration)));
}

Vec3 PunchTween::Offset(Vec3 punch, int swings, float elasticity, float t) {
    // The path visits `swings` peaks between two rests at zero: peak i (1-based) has strength
    // (swings - i + 1) / swings, alternating between the punch direction and the opposite one scaled by
    // the elasticity. Each leg of the path takes the same share of the time.
    const int legs = swings + 1;
    float x = math::Clamp01(t) * static_cast<float>(legs);
    int leg = std::min(static_cast<int>(x), legs - 1);
    float f = x - static_cast<float>(leg);
    auto peak = [&](int i) -> Vec3 {
        if (i <= 0 || i > swings) return Vec3(0);
        float strength = static_cast<float>(swings - i + 1) / static_cast<float>(swings);
        float side = (i % 2 == 1) ? 1.f : -elasticity;
        return punch * (strength * side);
    };
    Vec3 a = peak(leg);
    Vec3 b = peak(leg + 1);
    // Ease in and out of each peak so the motion reads as a spring, not a zigzag.
    float s = -0.5f * (std::cos(3.14159265f * f) - 1);
    return a + (b - a) * s;
}

void PunchTween::Apply(float t) {
    _set(_start + Offset(_punch, Swings(_vibrato, duration), _elasticity, Eased(t)));
}

}  // namespace engine::tween::detail
