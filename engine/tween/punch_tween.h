#pragma once
// Internal: a vector that springs away from where it started and settles back there.
#include <functional>

#include "engine/core/math.h"
#include "engine/tween/tween_core.h"

namespace engine::tween::detail {

class PunchTween : public TweenCore {
public:
    PunchTween(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 punch, int vibrato, float elasticity);

    /// Offset from the start at linear progress t in [0, 1]; zero at both ends.
    static Vec3 Offset(Vec3 punch, int swings, float elasticity, float t);
    /// Swings of a punch: `vibrato` per second of its duration, at least one.
    static int Swings(int vibrato, float duration);

protected:
    void OnStart() override { _start = _get(); }
    void Apply(float t) override;

private:
    std::function<Vec3()> _get;
    std::function<void(Vec3)> _set;
    Vec3 _punch;
    int _vibrato;
    float _elasticity;
    Vec3 _start{0};
};

}  // namespace engine::tween::detail
