#pragma once
#include <vector>

#include "engine/core/math.h"

namespace engine::physics {

class Collider;
class Rigidbody;

/// One point where two colliders touch.
struct ContactPoint {
    Vec3 point{0};         ///< world position where the shapes touch
    Vec3 normal{0, 1, 0};  ///< unit normal pointing from the other collider toward this one
    float separation = 0;  ///< signed distance; negative while the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// What OnCollisionEnter / Stay / Exit receive. Pointers are valid for the duration of the call only.
struct Collision {
    Collider* collider = nullptr;    ///< the other collider
    Rigidbody* rigidbody = nullptr;  ///< the other collider's attached body (null for static colliders)
    Collider* thisCollider = nullptr;
    /// Own body's velocity minus the other's, as they were before the step that found the contact
    /// (so an impact reads its closing speed, not the speed after the solver stopped it).
    Vec3 relativeVelocity{0};
    std::vector<ContactPoint> contacts;  ///< empty for an exit
};

}  // namespace engine::physics
