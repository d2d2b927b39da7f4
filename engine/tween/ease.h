#pragma once

namespace engine::tween {

/// Shapes of a tween's progress over time. In, Out and InOut say where the change is slow: In starts
/// slowly, Out ends slowly. Back curves overshoot (Out: past the end, then back; In: behind the start).
enum class Ease {
    Linear = 0,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
};

/// The eased progress for a linear progress `t` in [0, 1]; 0 maps to 0 and 1 to 1 for every curve.
float Evaluate(Ease ease, float t);

}  // namespace engine::tween
