/*
 * Clips a segment, moved into the box's own frame, against the three pairs of parallel faces. The
 * line is inside the box between its last entry and its first exit, and the axis of that last
 * entry gives the face.
 */
#include "engine/vehicle/box_ray.h"

#include <cmath>
#include <limits>
#include <utility>

namespace engine::vehicle {

BoxRay CastRayOnBox(const btTransform& box, const btVector3& half, const btVector3& from, const btVector3& to,
                    BoxRayHit& hit) {
    const btVector3 a = box.invXform(from);
    const btVector3 d = box.invXform(to) - a;
    float enter = -std::numeric_limits<float>::infinity(), leave = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (std::abs(a[i]) > half[i]) return BoxRay::Miss;  // parallel to this slab and outside it
            continue;
        }
        // With half 1, a start at -3 and d = 4, this axis is entered at 0.5 and left at 1.
        float t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            enterAxis = i;
        }
        if (t1 < leave) leave = t1;
    }
    if (enter > leave || leave < 0) return BoxRay::Miss;
    if (enterAxis < 0 || enter <= 0) return BoxRay::StartsInside;
    if (enter > 1) return BoxRay::Miss;
    btVector3 local(0, 0, 0);
    // The normal opposes the travel: moving toward +x enters through the -x face.
    local[enterAxis] = d[enterAxis] > 0 ? -1.f : 1.f;
    hit.fraction = enter;
    hit.normal = box.getBasis() * local;
    return BoxRay::Hit;
}

}  // namespace engine::vehicle
