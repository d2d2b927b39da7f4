#pragma once
#include "engine/core/math.h"

namespace Vortanix {

/// The movement brain of a hostile unit (a person's or a car's); the unit's Enemy steers it.
class IAIAgent {
public:
    virtual ~IAIAgent() = default;
    /// Where the unit should go now (world position).
    virtual void SetTarget(engine::Vec3 targetPosition) = 0;
    virtual void ClearTarget() = 0;
    /// The unit itself has been killed: stop, go limp or brake, and soon stop blocking cars.
    virtual void OnTargetDeath() = 0;
    /// Remove the body (some time after death).
    virtual void Destroy() = 0;
    /// Scripted straight entry (true) or normal AI control (false).
    virtual void MoveDummy(bool dummy) = 0;
};

}  // namespace Vortanix
