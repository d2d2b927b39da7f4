#include "engine/physics/collider.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {
namespace {

std::atomic<std::uint64_t> g_serial{0};

Vec3 ClosestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
    // Ericson, Real-Time Collision Detection 5.1.5: Voronoi regions of the triangle.
    Vec3 ab = b - a, ac = c - a, ap = p - a;
    float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    Vec3 bp = p - b;
    float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    Vec3 cp = p - c;
    float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    float denom = 1.f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

/// Winds every triangle so that the right-hand normal of (b - a) x (c - a) points away from the
/// shape's centroid, which is what mesh builders read as "outside" (valid for convex shapes).
void OrientOutward(const std::vector<Vec3>& v, std::vector<int>& idx, std::size_t firstVertex, std::size_t firstIndex) {
    if (v.size() <= firstVertex) return;
    Vec3 centroid(0);
    for (std::size_t i = firstVertex; i < v.size(); ++i) centroid += v[i];
    centroid /= static_cast<float>(v.size() - firstVertex);
    for (std::size_t t = firstIndex; t + 2 < idx.size(); t += 3) {
        Vec3 a = v[idx[t]], b = v[idx[t + 1]], c = v[idx[t + 2]];
        Vec3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, (a + b + c) / 3.f - centroid) < 0) std::swap(idx[t + 1], idx[t + 2]);
    }
}

}  // namespace

Collider::Collider() : _serial(++g_serial) {}
Collider::~Collider() = default;

void Collider::OnEnabled() { PhysicsWorld::Of(GetWorld()).AddCollider(*this); }

void Collider::OnDisabled() {
    if (!_registered) return;
    if (auto* pw = GetWorld().FindService<PhysicsWorld>()) pw->RemoveCollider(*this);
}

void Collider::RefreshLayer() {
    _layer = Owner().Layer();
    _collideMask = Layers::CollisionMask(_layer);
}

Rigidbody* Collider::AttachedRigidbody() const {
    if (_registered && !_shape) return PhysicsWorld::FindBodyFor(*this);  // not built yet
    return _body;
}

Vec3 Collider::WorldCenter() const { return GetTransform().TransformPoint(center); }

btTransform Collider::WorldFrame() const {
    const Transform& t = GetTransform();
    return MakeBtTransform(t.TransformPoint(center), t.Rotation());
}

btTransform Collider::SimulationFrame() const {
    if (_body && _body->Native()) return _body->Native()->getWorldTransform() * _localInBody;
    if (_object) return _object->getWorldTransform();
    return WorldFrame();
}

void Collider::BuildShape() {
    Vec3 scale = glm::abs(GetTransform().LossyScale());
    _shape = MakeShape(scale);
    _shape->setUserPointer(this);
    _builtKey = ShapeKey();
    _builtScale = scale;
    _builtTrigger = isTrigger;
}

bool Collider::NeedsRebuild() const {
    if (!_shape) return false;
    if (_builtTrigger != isTrigger || _builtKey != ShapeKey()) return true;
    Vec3 s = glm::abs(GetTransform().LossyScale());
    return glm::any(glm::greaterThan(glm::abs(s - _builtScale), Vec3(1e-5f)));
}

void Collider::WarnBadSize(const char* typeName, const char* what) const {
    Log::Warning(fmt::format("{} on \"{}\" has a non-positive {}; using the smallest size ({})", typeName,
                             Owner().Name(), what, kMinSize));
}

Vec3 Collider::ClosestPoint(Vec3 point) const {
    if (_registered) PhysicsWorld::Of(GetWorld()).SyncFromScene();
    if (!_shape) return WorldCenter();
    btTransform frame = SimulationFrame();
    Vec3 local = FromBt(frame.invXform(ToBt(point)));
    return FromBt(frame(ToBt(LocalClosestPoint(local, _builtScale))));
}

Vec3 Collider::LocalClosestPoint(Vec3 local, Vec3 scale) const {
    std::vector<Vec3> v;
    std::vector<int> idx;
    AppendLocalSurface(v, idx, scale);
    OrientOutward(v, idx, 0, 0);
    bool inside = !idx.empty();
    float best = INFINITY;
    Vec3 bestPoint = local;
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        Vec3 a = v[idx[t]], b = v[idx[t + 1]], c = v[idx[t + 2]];
        Vec3 n = glm::cross(b - a, c - a);
        if (glm::dot(n, local - a) > 0) inside = false;
        Vec3 q = ClosestOnTriangle(local, a, b, c);
        float d = glm::dot(q - local, q - local);
        if (d < best) {
            best = d;
            bestPoint = q;
        }
    }
    return inside ? local : bestPoint;
}

void Collider::AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const {
    Vec3 scale = _shape ? _builtScale : glm::abs(GetTransform().LossyScale());
    std::vector<Vec3> v;
    std::vector<int> idx;
    AppendLocalSurface(v, idx, scale);
    OrientOutward(v, idx, 0, 0);
    btTransform frame = _shape ? SimulationFrame() : WorldFrame();
    const int base = static_cast<int>(vertices.size());
    for (Vec3 p : v) vertices.push_back(FromBt(frame(ToBt(p))));
    for (int i : idx) indices.push_back(base + i);
}

}  // namespace engine::physics

namespace engine::physics {
std::uint64_t Collider::HashBytes(const void* data, std::size_t size, std::uint64_t seed) {
    // Eight bytes a step (every collider is checked at every physics step, mesh vertices included),
    // with the FNV-1a byte rule for the tail.
    auto* p = static_cast<const unsigned char*>(data);
    std::uint64_t h = seed;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, p + i, 8);
        h = (h ^ word) * 1099511628211ull;
        h ^= h >> 29;
    }
    for (; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
}  // namespace engine::physics

ENGINE_TYPE(engine::physics::Collider, "Collider") {
    t.Field("center", &engine::physics::Collider::center);
    t.Field("isTrigger", &engine::physics::Collider::isTrigger);
}
