#pragma once

namespace Core::Enums {

/// When a per-update helper does its work.
enum class UpdateMethod : int {
    EveryFrame = 0,        ///< every frame, with the frame's time step
    AfterEveryFrame = 1,   ///< every frame, after every component's per-frame update
    EveryPhysicsStep = 2,  ///< every physics step, with the physics step
};

}  // namespace Core::Enums
