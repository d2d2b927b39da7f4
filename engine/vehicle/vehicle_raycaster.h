#pragma once
#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <vector>

#include "engine/core/ref.h"

namespace engine::physics {
class Collider;
}

namespace engine::vehicle {

/// Wheel rays that ignore trigger volumes and the car itself (the default caster stops at triggers,
/// so a wheel over a pick-up would lose the ground). Remembers the collider each ray hit, in the
/// order of the casts of one step.
///
/// With a search interval above 1, a wheel that stood on a static collider tests that collider alone
/// and searches the whole world only every `searchInterval` steps (wheels take turns) or when it
/// misses: a car on the floor then costs a box test per wheel instead of a walk of the broadphase.
/// A wheel in the air (its last cast missed) keeps the collider it last stood on: between its search
/// steps it tests that collider alone and, missing it, stays in the air without a search, so a car
/// lifted in a scrum or nosed up against a wall does not walk the broadphase with every wheel at every
/// step. Coming down on the ground it left is seen at once; on other ground, within the interval.
/// Such a wheel also meets boxes through an exact ray-box test rather than Bullet's iterative cast;
/// a search interval of 1 (the player's car) keeps Bullet's own ray test for every wheel.
class WheelGround;

class VehicleRaycaster : public btVehicleRaycaster {
public:
    VehicleRaycaster(btCollisionWorld& world, const btCollisionObject& self) : _world(world), _self(self) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

    /// Layers the wheels stand on.
    std::uint32_t layerMask = 0xFFFFFFFFu;
    /// The ground objects searched one by one instead of the broadphase (searchInterval above 1 only).
    WheelGround* ground = nullptr;
    /// Steps between two whole-world searches of a wheel standing on a static collider. [Limits: >= 1]
    int searchInterval = 1;
    /// Forgets the hits of the last step.
    void BeginStep() {
        _hits.clear();
        ++_step;
    }
    /// Collider hit by the n-th cast of this step (null when it missed).
    physics::Collider* Hit(std::size_t n) const { return n < _hits.size() ? _hits[n] : nullptr; }

    struct WheelRay;

private:
    /// What one cast index (one wheel) remembers between steps.
    struct Memory {
        Ref<physics::Collider> ground;  ///< the static collider it last stood on
        bool airborne = false;          ///< its last cast missed
    };
    /// The static collider cast `n` stood on at its last hit, if it can be tested alone now.
    const btCollisionObject* Remembered(std::size_t n) const;
    /// The closest hit in the whole world. With a search interval of 1, exactly the world's own ray
    /// test; above it, boxes are tested exactly (CastRayOnBox), as a remembered ground is, and the
    /// objects of `ground` are tried one by one rather than the broadphase walked.
    void SearchWorld(WheelRay& ray);

    btCollisionWorld& _world;
    const btCollisionObject& _self;
    std::vector<physics::Collider*> _hits;
    std::vector<Memory> _memory;  ///< per cast index
    std::uint64_t _step = 0;
};

}  // namespace engine::vehicle
