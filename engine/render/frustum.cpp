#include "engine/render/frustum.h"

namespace engine::render {

Frustum::Frustum(const Mat4& vp, float sideMargin) {
    auto row = [&vp](int i) { return Vec4(vp[0][i], vp[1][i], vp[2][i], vp[3][i]); };
    const Vec4 x = row(0), y = row(1), z = row(2), w = row(3), wide = w * (1 + sideMargin);
    _planes[0] = wide + x;
    _planes[1] = wide - x;
    _planes[2] = wide + y;
    _planes[3] = wide - y;
    _planes[4] = w + z;
    _planes[5] = w - z;
}

bool Frustum::MayShow(const Mat4& model, Vec3 min, Vec3 max) const {
    const Vec3 localCentre = (min + max) * 0.5f, localHalf = (max - min) * 0.5f;
    const Vec3 centre = Vec3(model * Vec4(localCentre, 1));
    const Vec3 half = glm::abs(Vec3(model[0])) * localHalf.x + glm::abs(Vec3(model[1])) * localHalf.y +
                      glm::abs(Vec3(model[2])) * localHalf.z;
    for (const Vec4& p : _planes) {
        const Vec3 n(p);
        if (glm::dot(n, centre) + glm::dot(glm::abs(n), half) + p.w < 0) return false;
    }
    return true;
}

}  // namespace engine::render
