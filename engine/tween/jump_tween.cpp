#include "engine/tween/jump_tween.h"

#include <algorithm>
#include <cmath>

namespace engine::tween::detail {

JumpTween::JumpTween(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float jumpPower, int jumps)
    : _get(std::move(get)), _set(std::move(set)), _end(end), _power(jumpPower), _jumps(std::max(1, jumps)) {}

void JumpTween::Apply(float t) {
    // The straight line follows the ease; each hop is a parabola over an equal share of the linear
    // time, `_power` high at its top, so the arcs stay symmetric whatever the ease.
    Vec3 p = _start + (_end - _start) * Eased(t);
    float hops = t * static_cast<float>(_jumps);
    float f = hops - std::floor(hops);
    if (t >= 1) f = 0;
    p.y += _power * 4 * f * (1 - f);
    _set(p);
}

}  // namespace engine::tween::detail
