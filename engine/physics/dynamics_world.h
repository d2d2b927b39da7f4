#pragma once
#include <btBulletDynamicsCommon.h>

namespace engine::physics {

class TriggerSpace;

/// Bullet's dynamics world, whose bounding-box pass hands the broadphase only the boxes that changed.
/// Bullet's own pass hands it every object's box every step, and the tree broadphase files any box it
/// is handed as a moving one: nothing still (the floor, the walls, a parked car) ever settles among the
/// still objects, so every step's search for new pairs walks every pair of the world again. Internal
/// to the physics module.
class DynamicsWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    /// The same boxes as Bullet's pass (contact threshold, the swept box of a dynamic body), each
    /// handed on only when it differs from the one the broadphase holds.
    void updateAabbs() override;
    /// Bullet's pair pass, then the trigger space's, on the same positions (before the solver moves
    /// anything).
    void performDiscreteCollisionDetection() override;

    TriggerSpace* triggers = nullptr;
};

}  // namespace engine::physics
