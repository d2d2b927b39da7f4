#pragma once

namespace engine::physics {

/// How AddForce / AddTorque read their vector.
enum class ForceMode {
    Force = 0,           ///< newtons, spread over the next step (uses mass)
    Acceleration = 5,    ///< metres per second squared, spread over the next step (ignores mass)
    Impulse = 1,         ///< newton-seconds, at once (uses mass)
    VelocityChange = 2,  ///< metres per second, at once (ignores mass)
};

}  // namespace engine::physics
