#include "engine/vehicle/vehicle_raycaster.h"

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine::vehicle {
namespace {

physics::Collider* ColliderOf(const btCollisionObject* o, int child) {
    const btCollisionShape* s = o->getCollisionShape();
    if (s->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(s);
        if (child < 0 || child >= compound->getNumChildShapes()) return nullptr;
        s = compound->getChildShape(child);
    }
    return static_cast<physics::Collider*>(s->getUserPointer());
}

struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    std::uint32_t mask;
    physics::Collider* collider = nullptr;

    WheelRay(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || !o->hasContactResponse()) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        physics::Collider* c = ColliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (c && (c->isTrigger || !((mask >> c->CachedLayer()) & 1u))) return m_closestHitFraction;
        collider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

}  // namespace

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    WheelRay ray(from, to);
    ray.self = &_self;
    ray.mask = layerMask;
    _world.rayTest(from, to, ray);
    if (!ray.hasHit()) {
        _hits.push_back(nullptr);
        return nullptr;
    }
    _hits.push_back(ray.collider);
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
    return const_cast<btCollisionObject*>(ray.m_collisionObject);
}

}  // namespace engine::vehicle
