#pragma once
#include <cstdint>
#include <vector>

#include <BulletDynamics/Vehicle/btVehicleRaycaster.h>
#include <btBulletDynamicsCommon.h>

namespace engine::physics {
class Collider;
}

namespace engine::vehicle {

/// Wheel rays that ignore trigger volumes and the car itself (the default caster stops at triggers,
/// so a wheel over a pick-up would lose the ground). Remembers the collider each ray hit, in the
/// order of the casts of one step.
class VehicleRaycaster : public btVehicleRaycaster {
public:
    VehicleRaycaster(btCollisionWorld& world, const btCollisionObject& self) : _world(world), _self(self) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

    /// Layers the wheels stand on.
    std::uint32_t layerMask = 0xFFFFFFFFu;
    /// Forgets the hits of the last step.
    void BeginStep() { _hits.clear(); }
    /// Collider hit by the n-th cast of this step (null when it missed).
    physics::Collider* Hit(std::size_t n) const { return n < _hits.size() ? _hits[n] : nullptr; }

private:
    btCollisionWorld& _world;
    const btCollisionObject& _self;
    std::vector<physics::Collider*> _hits;
};

}  // namespace engine::vehicle
