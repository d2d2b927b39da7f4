#include "engine/render/frustum.h"

#include <cmath>

namespace engine::render {

Frustum::Frustum(const Mat4& vp, float sideMargin) {
    auto row = [&vp](int i) { return Vec4(vp[0][i], vp[1][i], vp[2][i], vp[3][i]); };
    const Vec4 x = row(0), y = row(1), z = row(2), w = row(3), wide = w * (1 + sideMargin);
    const Vec4 planes[6] = {wide + x, wide - x, wide + y, wide - y, w + z, w - z};
    for (int i = 0; i < 6; ++i) {
        const Vec4& p = planes[i];
        _planes[i] = {p.x, p.y, p.z, p.w, std::abs(p.x), std::abs(p.y), std::abs(p.z)};
    }
}

// Thousands of boxes a frame, most of them dropped: written out in plain floats (in the order the
// vector forms add them, so the answers are the same) rather than through the vector types, whose
// general code the compiler left several times longer.
bool Frustum::MayShow(const Mat4& m, Vec3 min, Vec3 max) const {
    const float lx = (min.x + max.x) * 0.5f, ly = (min.y + max.y) * 0.5f, lz = (min.z + max.z) * 0.5f;
    const float hx = (max.x - min.x) * 0.5f, hy = (max.y - min.y) * 0.5f, hz = (max.z - min.z) * 0.5f;
    // centre = model * (local centre, 1); half = |model columns| * local half extents.
    const float cx = (m[0][0] * lx + m[1][0] * ly) + (m[2][0] * lz + m[3][0]);
    const float cy = (m[0][1] * lx + m[1][1] * ly) + (m[2][1] * lz + m[3][1]);
    const float cz = (m[0][2] * lx + m[1][2] * ly) + (m[2][2] * lz + m[3][2]);
    const float ex = std::abs(m[0][0]) * hx + std::abs(m[1][0]) * hy + std::abs(m[2][0]) * hz;
    const float ey = std::abs(m[0][1]) * hx + std::abs(m[1][1]) * hy + std::abs(m[2][1]) * hz;
    const float ez = std::abs(m[0][2]) * hx + std::abs(m[1][2]) * hy + std::abs(m[2][2]) * hz;
    for (const Plane& p : _planes) {
        const float toCentre = p.nx * cx + p.ny * cy + p.nz * cz;
        const float reach = p.ax * ex + p.ay * ey + p.az * ez;
        if (toCentre + reach + p.d < 0) return false;
    }
    return true;
}

}  // namespace engine::render
