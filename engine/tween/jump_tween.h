#pragma once
// Internal: a hop (or several) along the way from the start to an end point.
#include <functional>

#include "engine/core/math.h"
#include "engine/tween/tween_core.h"

namespace engine::tween::detail {

class JumpTween : public TweenCore {
public:
    JumpTween(std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 end, float jumpPower, int jumps);

protected:
    void OnStart() override { _start = _get(); }
    float Distance() const override { return glm::length(_end - _start); }
    void Apply(float t) override;

private:
    std::function<Vec3()> _get;
    std::function<void(Vec3)> _set;
    Vec3 _end;
    float _power;
    int _jumps;
    Vec3 _start{0};
};

}  // namespace engine::tween::detail
