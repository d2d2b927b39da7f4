#pragma once
// Exact "touching or not" tests of trigger pairs of simple shapes, without Bullet's narrow phase.
// Internal to the physics module.
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/contact_tracker.h"

namespace engine::physics {

/// The touching colliders of a trigger pair, tested exactly and without contact manifolds when the pair
/// is a sphere or a box against a sphere, box or capsule, or against a body built of those (a box only
/// against round shapes): all a trigger needs is "touching or not". Appends them to `touches`; false
/// (nothing appended) for shapes of other kinds, which Bullet's narrow phase decides.
bool TriggerTouches(const btCollisionObject* o0, const btCollisionObject* o1, std::vector<ContactTracker::Touch>& touches);

}  // namespace engine::physics
