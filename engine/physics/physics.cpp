#include "engine/physics/physics.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/object_layers.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/trigger_space.h"

namespace engine::physics {
namespace {

bool LayerIn(const Collider& c, std::uint32_t mask) { return (mask >> c.CachedLayer()) & 1u; }

Collider* HitCollider(const btCollisionObject* o, int childIndex) {
    const btCollisionShape* s = o->getCollisionShape();
    if (s->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(s);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes()) return nullptr;
        return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
    }
    return static_cast<Collider*>(s->getUserPointer());
}

struct OverlapCallback : btCollisionWorld::ContactResultCallback {
    std::uint32_t mask;
    bool includeTriggers;
    std::vector<Collider*> found;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectMayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, includeTriggers);
    }
    const btCollisionObject* probe = nullptr;

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper* w1, int, int) override {
        if (cp.getDistance() > 0) return 0;
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
        // For a compound the wrapper is the child's, whose shape names its collider.
        auto* c = static_cast<Collider*>(other->getCollisionShape()->getUserPointer());
        if (!c || !LayerIn(*c, mask) || (!includeTriggers && c->isTrigger)) return 0;
        if (std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    std::uint32_t mask;
    bool includeTriggers;
    Collider* collider = nullptr;

    RayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ObjectMayPass(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, includeTriggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = HitCollider(r.m_collisionObject, child);
        if (!c || !LayerIn(*c, mask) || (!includeTriggers && c->isTrigger)) return m_closestHitFraction;
        collider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

}  // namespace

std::vector<Collider*> Physics::OverlapSphere(World& world, Vec3 centre, float radius, std::uint32_t layerMask,
                                              bool includeTriggers) {
    if (radius <= 0) return {};
    PhysicsWorld& pw = PhysicsWorld::Of(world);
    pw.SyncFromScene();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(centre)));
    OverlapCallback cb;
    cb.mask = layerMask;
    cb.includeTriggers = includeTriggers;
    cb.probe = &probe;
    pw.Native().contactTest(&probe, cb);
    pw.Triggers().ContactTest(pw.Native(), probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](Collider* a, Collider* b) { return a->Serial() < b->Serial(); });
    return cb.found;
}

bool Physics::Raycast(World& world, Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                      RaycastHit& hit, bool includeTriggers) {
    Vec3 dir = math::NormalizeOrZero(direction);
    if (dir == Vec3(0) || maxDistance <= 0) return false;
    PhysicsWorld& pw = PhysicsWorld::Of(world);
    pw.SyncFromScene();
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    RayCallback cb(from, to);
    cb.mask = layerMask;
    cb.includeTriggers = includeTriggers;
    pw.Native().rayTest(from, to, cb);
    pw.Triggers().RayTest(from, to, cb);
    if (!cb.hasHit() || !cb.collider) return false;
    hit.collider = cb.collider;
    hit.rigidbody = cb.collider->AttachedRigidbody();
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = glm::normalize(FromBt(cb.m_hitNormalWorld));
    hit.distance = cb.m_closestHitFraction * maxDistance;
    return true;
}

Vec3 Physics::ClosestPoint(const Collider& collider, Vec3 point) { return collider.ClosestPoint(point); }

Vec3 Physics::Gravity(World& world) { return PhysicsWorld::Of(world).Gravity(); }
void Physics::SetGravity(World& world, Vec3 gravity) { PhysicsWorld::Of(world).SetGravity(gravity); }

}  // namespace engine::physics
