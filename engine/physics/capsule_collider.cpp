#include "engine/physics/capsule_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"

namespace engine::physics {
namespace {

/// Swaps the capsule's axis with y (its own inverse), so the work below is done for a y capsule.
Vec3 AxisToY(Vec3 v, int direction) {
    if (direction == 0) return {v.y, v.x, v.z};
    if (direction == 2) return {v.x, v.z, v.y};
    return v;
}

struct Dimensions {
    float radius;
    float halfCylinder;  // half the length of the straight part
};

Dimensions Measure(float radius, float height, int direction, Vec3 scale) {
    Vec3 s = AxisToY(scale, direction);
    float r = radius * std::max(s.x, s.z);
    float h = height * s.y;
    return {r, std::max(0.f, h * 0.5f - r)};
}

}  // namespace

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(Vec3 scale) {
    if (direction < 0 || direction > 2) direction = 1;
    Dimensions d = Measure(radius, height, direction, scale);
    if (d.radius <= 0 || height <= 0) {
        WarnBadSize("CapsuleCollider", d.radius <= 0 ? "radius" : "height");
        d.radius = std::max(d.radius, kMinSize);
    }
    const float straight = 2 * d.halfCylinder;
    if (direction == 0) return std::make_unique<btCapsuleShapeX>(d.radius, straight);
    if (direction == 2) return std::make_unique<btCapsuleShapeZ>(d.radius, straight);
    return std::make_unique<btCapsuleShape>(d.radius, straight);
}

void CapsuleCollider::AppendLocalSurface(std::vector<Vec3>& v, std::vector<int>& idx, Vec3 scale) const {
    Dimensions d = Measure(radius, height, direction, scale);
    const float r = std::max(d.radius, kMinSize), hc = d.halfCylinder;
    constexpr int segments = 12;
    const float pi = glm::pi<float>();
    const float phis[] = {pi / 6, pi / 3, pi / 2, pi / 2, 2 * pi / 3, 5 * pi / 6};
    const int base = static_cast<int>(v.size());
    v.push_back(AxisToY({0, r + hc, 0}, direction));
    for (int i = 0; i < 6; ++i) {
        float off = i < 3 ? hc : -hc;
        for (int j = 0; j < segments; ++j) {
            float th = glm::two_pi<float>() * j / segments;
            Vec3 p{r * std::sin(phis[i]) * std::cos(th), r * std::cos(phis[i]) + off, r * std::sin(phis[i]) * std::sin(th)};
            v.push_back(AxisToY(p, direction));
        }
    }
    v.push_back(AxisToY({0, -r - hc, 0}, direction));
    const int last = base + 1 + 6 * segments;
    auto ring = [&](int i, int j) { return base + 1 + i * segments + (j % segments); };
    for (int j = 0; j < segments; ++j) {
        for (int k : {base, ring(0, j), ring(0, j + 1)}) idx.push_back(k);
        for (int k : {last, ring(5, j + 1), ring(5, j)}) idx.push_back(k);
        for (int i = 0; i < 5; ++i)
            for (int k : {ring(i, j), ring(i + 1, j), ring(i + 1, j + 1), ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)})
                idx.push_back(k);
    }
}

Vec3 CapsuleCollider::LocalClosestPoint(Vec3 local, Vec3 scale) const {
    Dimensions d = Measure(radius, height, direction, scale);
    const float r = std::max(d.radius, kMinSize);
    Vec3 p = AxisToY(local, direction);
    Vec3 axisPoint{0, std::clamp(p.y, -d.halfCylinder, d.halfCylinder), 0};
    Vec3 off = p - axisPoint;
    float len = glm::length(off);
    if (len <= r) return local;
    return AxisToY(axisPoint + off * (r / len), direction);
}

std::uint64_t CapsuleCollider::ShapeKey() const {
    float f[3] = {radius, height, static_cast<float>(direction)};
    return HashBytes(f, sizeof f, HashBytes(&center, sizeof center));
}

}  // namespace engine::physics

ENGINE_TYPE(engine::physics::CapsuleCollider, "CapsuleCollider") {
    t.Base<engine::physics::Collider>();
    t.Field("radius", &engine::physics::CapsuleCollider::radius);
    t.Field("height", &engine::physics::CapsuleCollider::height);
    t.Field("direction", &engine::physics::CapsuleCollider::direction);
}
