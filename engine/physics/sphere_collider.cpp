/*
 * Derives what the physics needs of a sphere from its radius and the largest axis of the scale:
 * the Bullet shape, a triangle mesh of the surface, the nearest point of the solid ball, and a
 * hash of its size and centre. Bad sizes fall back to kMinSize, but only MakeShape warns of them.
 */
#include "engine/physics/sphere_collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"

namespace engine::physics {
namespace {
float MaxAxis(Vec3 s) { return std::max({s.x, s.y, s.z}); }
}  // namespace

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(Vec3 scale) {
    float r = radius * MaxAxis(scale);
    if (r <= 0) {
        WarnBadSize("SphereCollider", "radius");
        r = kMinSize;
    }
    return std::make_unique<btSphereShape>(r);
}

void SphereCollider::AppendLocalSurface(std::vector<Vec3>& v, std::vector<int>& idx, Vec3 scale) const {
    // Raising r to at least kMinSize keeps the mesh from collapsing to a point.
    const float r = std::max(radius * MaxAxis(scale), kMinSize);
    constexpr int rings = 6, segments = 12;
    const int base = static_cast<int>(v.size());
    v.push_back({0, r, 0});
    for (int i = 1; i < rings; ++i) {
        float phi = glm::pi<float>() * i / rings;
        for (int j = 0; j < segments; ++j) {
            float th = glm::two_pi<float>() * j / segments;
            v.push_back({r * std::sin(phi) * std::cos(th), r * std::cos(phi), r * std::sin(phi) * std::sin(th)});
        }
    }
    v.push_back({0, -r, 0});
    // The top pole sits at base, then five rings of 12 vertices, so the bottom pole is base + 61.
    const int last = base + 1 + (rings - 1) * segments;
    // The modulo closes the ring: for j = 11, j + 1 wraps to vertex 0.
    auto ring = [&](int i, int j) { return base + 1 + (i - 1) * segments + (j % segments); };
    for (int j = 0; j < segments; ++j) {
        for (int k : {base, ring(1, j), ring(1, j + 1)}) idx.push_back(k);
        for (int k : {last, ring(rings - 1, j + 1), ring(rings - 1, j)}) idx.push_back(k);
        for (int i = 1; i + 1 < rings; ++i)
            for (int k : {ring(i, j), ring(i + 1, j), ring(i + 1, j + 1), ring(i, j), ring(i + 1, j + 1), ring(i, j + 1)})
                idx.push_back(k);
    }
}

Vec3 SphereCollider::LocalClosestPoint(Vec3 local, Vec3 scale) const {
    const float r = std::max(radius * MaxAxis(scale), kMinSize);
    float d = glm::length(local);
    // A point inside comes back unchanged, which also keeps d = 0 out of the division.
    return d <= r ? local : local * (r / d);
}

std::uint64_t SphereCollider::ShapeKey() const {
    return HashBytes(&radius, sizeof radius, HashBytes(&center, sizeof center));
}

}  // namespace engine::physics

ENGINE_TYPE(engine::physics::SphereCollider, "SphereCollider") {
    t.Base<engine::physics::Collider>();
    t.Field("radius", &engine::physics::SphereCollider::radius);
}
