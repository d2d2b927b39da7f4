#pragma once
#include "engine/core/math.h"

namespace Vortanix {

/// Something a bullet can push back; bullets call it on whatever they hit, with their forward direction.
class IKnockbackable {
public:
    virtual ~IKnockbackable() = default;
    virtual void KnockBack(engine::Vec3 direction) = 0;
};

}  // namespace Vortanix
