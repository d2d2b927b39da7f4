#pragma once
#include "engine/core/math.h"

namespace engine::physics {

class Collider;
class Rigidbody;

/// Result of a ray cast. Pointers are valid until the collider goes away; keep a Ref for longer.
struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
    Vec3 point{0};
    Vec3 normal{0, 1, 0};
    float distance = 0;  ///< world units from the ray's origin
};

}  // namespace engine::physics
