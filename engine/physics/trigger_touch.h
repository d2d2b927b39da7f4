#pragma once
// Exact "touching or not" tests of trigger pairs of simple shapes, without Bullet's narrow phase.
// Internal to the physics module.
#include <cstdint>
#include <vector>

#include <btBulletCollisionCommon.h>

#include "engine/physics/contact_tracker.h"

namespace engine::physics {

/// The world frames of a body's parts, each built on first use in a step.
struct PartFrames {
    std::vector<btTransform> frames;
    std::vector<std::uint64_t> builtIn;  // the step each frame was built in
};

/// The touching colliders of a trigger pair, tested exactly and without contact manifolds when the pair
/// is a sphere or a box against a sphere, box or capsule, or against a body built of those (a box only
/// against round shapes): all a trigger needs is "touching or not". Appends them to `touches`; false
/// (nothing appended) for shapes of other kinds, which Bullet's narrow phase decides.
///
/// `parts0` and `parts1`, when given, keep the world frames of the parts of each object's body as built
/// in step `step`: a body among several triggers has its parts placed once a step, not once a pair.
bool TriggerTouches(const btCollisionObject* o0, const btCollisionObject* o1, std::vector<ContactTracker::Touch>& touches,
                    PartFrames* parts0 = nullptr, PartFrames* parts1 = nullptr, std::uint64_t step = 0);

}  // namespace engine::physics
