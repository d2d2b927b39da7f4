#pragma once

namespace engine::animation {

/// The current value of one controller parameter; which member counts follows the parameter's kind
/// (triggers and bools use `b`).
struct ParameterValue {
    float f = 0;
    int i = 0;
    bool b = false;
};

}  // namespace engine::animation
