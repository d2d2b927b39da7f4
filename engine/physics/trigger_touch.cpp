#include "engine/physics/trigger_touch.h"

#include <utility>

#include "engine/physics/collider.h"
#include "engine/physics/pair_rules.h"

namespace engine::physics {
namespace {

/// Distance from `p` (in the shape's frame) to the surface of a sphere, box or capsule, negative
/// inside; false for any other shape.
bool DistanceToShape(const btCollisionShape& shape, const btVector3& p, float& distance) {
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            distance = p.length() - static_cast<const btSphereShape&>(shape).getRadius();
            return true;
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            const btVector3 q(btFabs(p.x()) - h.x(), btFabs(p.y()) - h.y(), btFabs(p.z()) - h.z());
            const btVector3 outside(btMax(q.x(), 0.f), btMax(q.y(), 0.f), btMax(q.z(), 0.f));
            distance = outside.length() + btMin(btMax(q.x(), btMax(q.y(), q.z())), 0.f);
            return true;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            const int up = capsule.getUpAxis();
            btVector3 onAxis(0, 0, 0);
            onAxis[up] = btClamped(p[up], -capsule.getHalfHeight(), capsule.getHalfHeight());
            distance = (p - onAxis).length() - capsule.getRadius();
            return true;
        }
        default: return false;
    }
}

bool IsSimpleShape(const btCollisionShape& shape) {
    const int type = shape.getShapeType();
    return type == SPHERE_SHAPE_PROXYTYPE || type == BOX_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

/// Appends the colliders of `o1` that `touching` finds against the trigger collider `trigger` (of
/// shape `s0`): `o1`'s own shape, or each child of the body it is. False (nothing appended) when a
/// shape is not one that `simple` accepts, for Bullet's narrow phase to decide the pair instead.
template <class Simple, class Touching>
bool PartsTouching(Collider* trigger, const btCollisionShape* s0, const btCollisionObject* o1, PartFrames* parts,
                   std::uint64_t step, Simple simple, Touching touching, std::vector<ContactTracker::Touch>& touches) {
    const btCollisionShape* s1 = o1->getCollisionShape();
    if (!s1->isCompound()) {
        auto* other = static_cast<Collider*>(s1->getUserPointer());
        if (!other || !simple(*s1)) return false;
        if (touching(*s1, o1->getWorldTransform())) touches.push_back({trigger, other});
        return true;
    }
    const auto* compound = static_cast<const btCompoundShape*>(s1);
    const int n = compound->getNumChildShapes();
    for (int i = 0; i < n; ++i)
        if (!simple(*compound->getChildShape(i))) return false;
    if (parts && parts->frames.size() != static_cast<std::size_t>(n)) {
        parts->frames.resize(static_cast<std::size_t>(n));
        parts->builtIn.assign(static_cast<std::size_t>(n), 0);
    }
    auto frameOf = [&](int i) -> btTransform {
        if (!parts) return o1->getWorldTransform() * compound->getChildTransform(i);
        const auto at = static_cast<std::size_t>(i);
        if (parts->builtIn[at] != step) {
            parts->frames[at] = o1->getWorldTransform() * compound->getChildTransform(i);
            parts->builtIn[at] = step;
        }
        return parts->frames[at];
    };
    for (int i = 0; i < n; ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        auto* other = static_cast<Collider*>(child->getUserPointer());
        // The same per-collider layer rule the compound's own narrow phase applies.
        if (!other || !ChildPairWanted(s0, child)) continue;
        if (touching(*child, frameOf(i))) touches.push_back({trigger, other});
    }
    return true;
}

/// The touching colliders of a trigger pair made of a sphere and a sphere, box or capsule, or a body
/// built of those, tested exactly and without contact manifolds: all a trigger needs is "touching or
/// not", and a sphere on the floor or beside a body is the commonest trigger pair there is. Appends
/// them to `touches`; false (nothing appended) for shapes of other kinds, which Bullet's narrow
/// phase decides.
bool SimpleTriggerTouches(const btCollisionObject* o0, const btCollisionObject* o1, std::vector<ContactTracker::Touch>& touches,
                          PartFrames* parts0, PartFrames* parts1, std::uint64_t step) {
    const btCollisionShape* s0 = o0->getCollisionShape();
    const btCollisionShape* s1 = o1->getCollisionShape();
    if (!s0 || !s1) return false;
    if (s0->getShapeType() != SPHERE_SHAPE_PROXYTYPE) {
        std::swap(o0, o1);
        std::swap(s0, s1);
        std::swap(parts0, parts1);
        if (s0->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return false;
    }
    auto* sphere = static_cast<Collider*>(s0->getUserPointer());
    if (!sphere) return false;
    const btVector3 centre = o0->getWorldTransform().getOrigin();
    const float radius = static_cast<const btSphereShape*>(s0)->getRadius();
    auto touching = [&](const btCollisionShape& shape, const btTransform& frame) {
        float distance = 0;
        DistanceToShape(shape, frame.invXform(centre), distance);
        return distance - radius <= ContactTracker::kTouchDistance;
    };
    return PartsTouching(
        sphere, s0, o1, parts1, step, [](const btCollisionShape& shape) { return IsSimpleShape(shape); }, touching, touches);
}

/// Squared distance from `p` to the box of half extents `h` centred on the origin (0 inside).
float SquaredDistanceToBox(const btVector3& p, const btVector3& h) {
    float sum = 0;
    for (int i = 0; i < 3; ++i) {
        const float out = btFabs(p[i]) - h[i];
        if (out > 0) sum += out * out;
    }
    return sum;
}

/// Squared distance from the segment [a, b] to the box of half extents `h` centred on the origin.
/// Between the points where the segment crosses the planes of the box's faces, the squared distance is
/// one quadratic, whose least value on that piece is found exactly.
float SquaredSegmentToBox(const btVector3& a, const btVector3& b, const btVector3& h) {
    const btVector3 d = b - a;
    float cuts[8] = {0, 1};
    int n = 2;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(d[i]) < 1e-12f) continue;
        for (const float face : {-h[i], h[i]}) {
            const float t = (face - a[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i)  // at most eight
        for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
    float best = btMin(SquaredDistanceToBox(a, h), SquaredDistanceToBox(b, h));
    for (int k = 0; k + 1 < n; ++k) {
        const float t0 = cuts[k], t1 = cuts[k + 1];
        if (t1 <= t0) continue;
        const btVector3 mid = a + d * (0.5f * (t0 + t1));
        float quadratic = 0, linear = 0;
        for (int i = 0; i < 3; ++i) {
            if (btFabs(mid[i]) <= h[i]) continue;  // inside this slab over the whole piece
            const float face = mid[i] > 0 ? h[i] : -h[i];
            quadratic += d[i] * d[i];
            linear += 2 * d[i] * (a[i] - face);
        }
        const float t = quadratic > 0 ? btClamped(-linear / (2 * quadratic), t0, t1) : t0;
        best = btMin(best, SquaredDistanceToBox(a + d * t, h));
    }
    return best;
}

/// The touching colliders of a trigger pair made of a box and a sphere, a capsule, or a body built of
/// those, tested exactly as SimpleTriggerTouches does; false (nothing appended) for other shapes. The
/// edge volumes and rams that are boxes meet a crowd of capsules.
bool BoxTriggerTouches(const btCollisionObject* o0, const btCollisionObject* o1, std::vector<ContactTracker::Touch>& touches,
                          PartFrames* parts0, PartFrames* parts1, std::uint64_t step) {
    const btCollisionShape* s0 = o0->getCollisionShape();
    const btCollisionShape* s1 = o1->getCollisionShape();
    if (!s0 || !s1) return false;
    if (s0->getShapeType() != BOX_SHAPE_PROXYTYPE) {
        std::swap(o0, o1);
        std::swap(s0, s1);
        std::swap(parts0, parts1);
        if (s0->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    }
    auto* box = static_cast<Collider*>(s0->getUserPointer());
    if (!box) return false;
    auto roundish = [](const btCollisionShape& shape) {
        return shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE || shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE;
    };
    const btTransform& boxFrame = o0->getWorldTransform();
    const btVector3 half = static_cast<const btBoxShape*>(s0)->getHalfExtentsWithMargin();
    auto touching = [&](const btCollisionShape& shape, const btTransform& frame) {
        btVector3 a = frame.getOrigin(), b = a;
        float radius;
        if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            radius = static_cast<const btSphereShape&>(shape).getRadius();
        } else {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            const btVector3 axis = frame.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
            a -= axis;
            b += axis;
            radius = capsule.getRadius();
        }
        const float reach = radius + ContactTracker::kTouchDistance;
        return SquaredSegmentToBox(boxFrame.invXform(a), boxFrame.invXform(b), half) <= reach * reach;
    };
    return PartsTouching(box, s0, o1, parts1, step, roundish, touching, touches);
}

}  // namespace

bool TriggerTouches(const btCollisionObject* o0, const btCollisionObject* o1, std::vector<ContactTracker::Touch>& touches,
                    PartFrames* parts0, PartFrames* parts1, std::uint64_t step) {
    return SimpleTriggerTouches(o0, o1, touches, parts0, parts1, step) ||
           BoxTriggerTouches(o0, o1, touches, parts0, parts1, step);
}

}  // namespace engine::physics
