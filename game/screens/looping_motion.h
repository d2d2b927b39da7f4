#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace UI {

/// A screen ornament's endless back-and-forth while it is shown: its scale to `scale` and its
/// anchored position by `offset` (canvas units) and back, every `period` seconds of unscaled time, so
/// it keeps moving while the game is paused. Each showing starts again from the rest pose.
class LoopingMotion : public engine::Component {
public:
    float scale = 1.08f;
    engine::Vec2 offset{0, 0};
    /// [Unit: unscaled seconds, > 0] One way of the back-and-forth.
    float period = 0.6f;

    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    engine::Vec3 _restScale{1};
    engine::Vec2 _restPosition{0};
    engine::tween::Tween _scaleTween, _moveTween;
};

}  // namespace UI
