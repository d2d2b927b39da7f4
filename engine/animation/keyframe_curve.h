#pragma once
#include <algorithm>
#include <vector>

#include "engine/core/math.h"

namespace engine::animation {

/// Keyframes of one value over clip time, sampled with linear interpolation (rotations: normalised
/// linear blend along the shorter arc). Before the first key it holds the first value, after the last
/// the last. Times are ascending seconds; equal neighbouring times make a step.
template <class T>
struct KeyframeCurve {
    std::vector<float> times;
    std::vector<T> values;

    bool Empty() const { return times.empty(); }

    /// [Limits: not Empty()]
    T Sample(float t) const {
        if (t <= times.front()) return values.front();
        if (t >= times.back()) return values.back();
        auto i = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
        float u = (t - times[i - 1]) / (times[i] - times[i - 1]);
        return Interpolate(values[i - 1], values[i], u);
    }

private:
    static Vec3 Interpolate(const Vec3& a, const Vec3& b, float u) { return a + (b - a) * u; }
    // Neighbouring keys are close together, so a normalised blend is as good as slerp and far cheaper.
    static Quat Interpolate(const Quat& a, const Quat& b, float u) {
        Quat c = glm::dot(a, b) < 0 ? -b : b;
        return glm::normalize(
            Quat(a.w + (c.w - a.w) * u, a.x + (c.x - a.x) * u, a.y + (c.y - a.y) * u, a.z + (c.z - a.z) * u));
    }
};

}  // namespace engine::animation
