#pragma once
#include <LinearMath/btTransform.h>

namespace engine::vehicle {

/// Where a ray starting outside a box first meets it.
struct BoxRayHit {
    float fraction = 0;         ///< along the ray, 0 at its start and 1 at its end
    btVector3 normal{0, 1, 0};  ///< world normal of the face it enters through
};

enum class BoxRay { Miss, Hit, StartsInside };

/// Exact ray test against a box of half extents `half` placed at `box` (slab test). A ray that starts
/// inside or on the box is left to the caller (`StartsInside`): it has no face to enter through.
BoxRay CastRayOnBox(const btTransform& box, const btVector3& half, const btVector3& from, const btVector3& to,
                    BoxRayHit& hit);

}  // namespace engine::vehicle
