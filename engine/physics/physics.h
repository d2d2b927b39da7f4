#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/raycast_hit.h"

namespace engine {
class World;
}

namespace engine::physics {

class Collider;

/// Scene queries against the world's physics. Layer masks are bit masks of layer indices
/// (engine::Layers::GetMask); colliders are tested by their exact shapes, not their bounding boxes.
class Physics {
public:
    static constexpr std::uint32_t AllLayers = 0xFFFFFFFFu;

    /// Colliders whose shape reaches into the sphere, in creation order. Triggers only with
    /// includeTriggers. [radius > 0]
    static std::vector<Collider*> OverlapSphere(World& world, Vec3 centre, float radius,
                                                std::uint32_t layerMask = AllLayers, bool includeTriggers = true);

    /// The nearest collider hit by the ray within maxDistance (world units); false when none.
    /// `direction` need not be unit length.
    static bool Raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                        RaycastHit& hit, bool includeTriggers = true);

    /// The point of the collider nearest to `point`; `point` itself when inside.
    static Vec3 ClosestPoint(const Collider& collider, Vec3 point);

    /// World gravity (metres per second squared).
    static Vec3 Gravity(World& world);
    static void SetGravity(World& world, Vec3 gravity);
};

}  // namespace engine::physics
