#include "engine/physics/mesh_collider.h"

#include <cmath>

#include <LinearMath/btConvexHullComputer.h>

#include "engine/core/type_registry.h"

namespace engine::physics {
namespace {

constexpr int kCylinderSegments = 12;

bool HasVolume(const std::vector<Vec3>& points) {
    if (points.size() < 4) return false;
    Vec3 lo(INFINITY), hi(-INFINITY);
    for (Vec3 p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    Vec3 e = hi - lo;
    return e.x > 0 && e.y > 0 && e.z > 0;
}

std::vector<Vec3> BoxPoints(Vec3 size) {
    Vec3 h = size * 0.5f;
    std::vector<Vec3> out;
    for (int i = 0; i < 8; ++i) out.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    return out;
}

}  // namespace

std::vector<Vec3> MeshCollider::SourcePoints() const {
    if (preset == Preset::Box) return BoxPoints(size);
    if (preset == Preset::Cylinder) {
        std::vector<Vec3> out;
        const float r = size.x * 0.5f, h = size.y * 0.5f;
        for (int i = 0; i < kCylinderSegments; ++i) {
            float a = glm::two_pi<float>() * i / kCylinderSegments;
            out.push_back({r * std::cos(a), h, r * std::sin(a)});
            out.push_back({r * std::cos(a), -h, r * std::sin(a)});
        }
        return out;
    }
    return vertices;
}

namespace {
/// The hull's input at world scale, or the smallest box when the input has no volume.
std::vector<Vec3> ScaledPoints(const MeshCollider& m, Vec3 scale, bool& bad) {
    std::vector<Vec3> pts = m.SourcePoints();
    for (Vec3& p : pts) p *= scale;
    bad = !HasVolume(pts);
    if (bad) pts = BoxPoints(Vec3(0.001f));
    return pts;
}
}  // namespace

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(Vec3 scale) {
    bool bad = false;
    std::vector<Vec3> pts = ScaledPoints(*this, scale, bad);
    if (bad) WarnBadSize("MeshCollider", "size (its points span no volume)");
    auto hull = std::make_unique<btConvexHullShape>();
    for (Vec3 p : pts) hull->addPoint(btVector3(p.x, p.y, p.z), false);
    hull->recalcLocalAabb();
    hull->setMargin(0.01f);
    return hull;
}

void MeshCollider::AppendLocalSurface(std::vector<Vec3>& v, std::vector<int>& idx, Vec3 scale) const {
    bool bad = false;
    std::vector<Vec3> pts = ScaledPoints(*this, scale, bad);
    btConvexHullComputer hull;
    hull.compute(&pts[0].x, sizeof(Vec3), static_cast<int>(pts.size()), 0, 0);
    const int base = static_cast<int>(v.size());
    for (int i = 0; i < hull.vertices.size(); ++i) {
        const btVector3& p = hull.vertices[i];
        v.push_back({p.x(), p.y(), p.z()});
    }
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        int v0 = first->getSourceVertex();
        const btConvexHullComputer::Edge* e = first->getNextEdgeOfFace();
        while (e->getTargetVertex() != v0) {
            idx.push_back(base + v0);
            idx.push_back(base + e->getSourceVertex());
            idx.push_back(base + e->getTargetVertex());
            e = e->getNextEdgeOfFace();
        }
    }
}

std::uint64_t MeshCollider::ShapeKey() const {
    std::uint64_t h = HashBytes(&center, sizeof center);
    h = HashBytes(&size, sizeof size, h);
    int p = static_cast<int>(preset);
    h = HashBytes(&p, sizeof p, h);
    return vertices.empty() ? h : HashBytes(vertices.data(), vertices.size() * sizeof(Vec3), h);
}

}  // namespace engine::physics

ENGINE_TYPE(engine::physics::MeshCollider, "MeshCollider") {
    t.Base<engine::physics::Collider>();
    t.Field("vertices", &engine::physics::MeshCollider::vertices);
    t.Field("preset", &engine::physics::MeshCollider::preset);
    t.Field("size", &engine::physics::MeshCollider::size);
}
