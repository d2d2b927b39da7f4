#pragma once
#include "engine/core/math.h"

namespace engine::render {

/// The six planes of a camera's view volume, for dropping what cannot reach the screen before any of
/// it is sent to the back end.
class Frustum {
public:
    /// From a view-projection matrix (GL clip space, depth -w..w). `sideMargin` widens the four side
    /// planes by that share of the half-screen, so what draws a little outside its bounds (outlines
    /// pushed out in screen space) is kept while any of it can show.
    Frustum(const Mat4& viewProjection, float sideMargin);

    /// Whether an object-space box [min, max] under `model` may be seen (conservative: its world-space
    /// bounding box is tested, so some boxes just outside a corner pass).
    bool MayShow(const Mat4& model, Vec3 min, Vec3 max) const;

private:
    /// A plane as n.p + d >= 0 inside, with |n| kept for the box's reach toward it.
    struct Plane {
        float nx, ny, nz, d;
        float ax, ay, az;
    };
    Plane _planes[6];
};

}  // namespace engine::render
