#include "engine/vehicle/vehicle_raycaster.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include "engine/physics/collider.h"
#include "engine/physics/object_layers.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/box_ray.h"
#include "engine/vehicle/wheel_ground.h"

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

}  // namespace

struct VehicleRaycaster::WheelRay : btCollisionWorld::ClosestRayResultCallback {
    const btCollisionObject* self;
    std::uint32_t mask;
    physics::Collider* collider = nullptr;

    WheelRay(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || !o->hasContactResponse()) return false;
        // A crowd stands on the floor round every wheel: bodies on layers the wheels never stand on are
        // left out before their shapes are tested.
        if (!physics::ObjectMayPass(o, mask, false)) return false;
        return ClosestRayResultCallback::needsCollision(proxy);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        physics::Collider* c =
            ColliderOf(r.m_collisionObject, r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1);
        if (c && (c->isTrigger || !((mask >> c->CachedLayer()) & 1u))) return m_closestHitFraction;
        collider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
    }
};

namespace {

using WheelRay = VehicleRaycaster::WheelRay;

/// The wheel ray against one object, as the world's ray test would try it, except that a box the ray
/// enters from outside is tested exactly instead of by the iterative convex cast (several times
/// cheaper, and exact where the cast stops within about a centimetre of the face).
void CastOn(btCollisionWorld& world, const btCollisionObject& o, WheelRay& ray) {
    const btCollisionShape* shape = o.getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        BoxRayHit hit;
        const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
        switch (CastRayOnBox(o.getWorldTransform(), half, ray.m_rayFromWorld, ray.m_rayToWorld, hit)) {
            case BoxRay::Miss:
                return;
            case BoxRay::Hit:
                if (hit.fraction < ray.m_closestHitFraction) {
                    btCollisionWorld::LocalRayResult r(&o, nullptr, hit.normal, hit.fraction);
                    ray.addSingleResult(r, true);
                }
                return;
            case BoxRay::StartsInside:
                break;
        }
    }
    const btTransform a(btQuaternion::getIdentity(), ray.m_rayFromWorld),
        b(btQuaternion::getIdentity(), ray.m_rayToWorld);
    world.rayTestSingle(a, b, const_cast<btCollisionObject*>(&o), shape, o.getWorldTransform(), ray);
}

/// The broadphase walk of the world's ray test, each object it passes tried by CastOn.
struct WheelSearch : btBroadphaseRayCallback {
    btCollisionWorld& world;
    WheelRay& ray;

    WheelSearch(btCollisionWorld& w, WheelRay& r) : world(w), ray(r) {
        btVector3 direction = ray.m_rayToWorld - ray.m_rayFromWorld;
        direction.normalize();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = direction[i] == 0 ? BT_LARGE_FLOAT : 1 / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = direction.dot(ray.m_rayToWorld - ray.m_rayFromWorld);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (ray.m_closestHitFraction == 0) return false;
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (ray.needsCollision(const_cast<btBroadphaseProxy*>(proxy))) CastOn(world, *o, ray);
        return true;
    }
};

}  // namespace

const btCollisionObject* VehicleRaycaster::Remembered(std::size_t n) const {
    if (searchInterval <= 1 || n >= _memory.size()) return nullptr;
    physics::Collider* c = _memory[n].ground.Get();
    if (!c || !c->IsActiveAndEnabled() || c->isTrigger || c->AttachedRigidbody()) return nullptr;
    if ((_step + n) % static_cast<std::uint64_t>(searchInterval) == 0) return nullptr;  // this wheel's search step
    return c->OwnObject();
}

void VehicleRaycaster::SearchWorld(WheelRay& ray) {
    if (searchInterval <= 1) {
        _world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
        return;
    }
    if (const std::vector<const btCollisionObject*>* objects = ground ? ground->For(layerMask) : nullptr) {
        for (const btCollisionObject* o : *objects) {
            auto* proxy = const_cast<btBroadphaseProxy*>(o->getBroadphaseHandle());
            if (!ray.needsCollision(proxy)) continue;
            // A static object's box is exact; a moving one's dates from before the step moved it, so
            // it is tried whatever its box says (the broadphase too tries it by a padded box).
            btScalar along = 1;
            btVector3 normal;
            if (o->isStaticObject() &&
                !btRayAabb(ray.m_rayFromWorld, ray.m_rayToWorld, proxy->m_aabbMin, proxy->m_aabbMax, along, normal))
                continue;
            CastOn(_world, *o, ray);
            if (ray.m_closestHitFraction == 0) return;
        }
        return;
    }
    WheelSearch search(_world, ray);
    _world.getBroadphase()->rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, search);
}

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    const std::size_t n = _hits.size();
    if (_memory.size() <= n) _memory.resize(n + 1);
    Memory& memory = _memory[n];
    WheelRay single(from, to), full(from, to);
    single.self = full.self = &_self;
    single.mask = full.mask = layerMask;
    WheelRay* ray = &single;
    const btCollisionObject* ground = Remembered(n);
    if (ground) CastOn(_world, *ground, single);
    // A wheel already in the air that misses its old ground stays in the air until its search step.
    if (!single.hasHit() && !(ground && memory.airborne)) {
        SearchWorld(full);
        ray = &full;
    }
    memory.airborne = !ray->hasHit();
    if (memory.airborne) {
        _hits.push_back(nullptr);
        return nullptr;
    }
    physics::Collider* hit = ray->collider;
    _hits.push_back(hit);
    memory.ground.Reset(hit && !hit->AttachedRigidbody() ? hit : nullptr);
    result.m_hitPointInWorld = ray->m_hitPointWorld;
    result.m_hitNormalInWorld = ray->m_hitNormalWorld.normalized();
    result.m_distFraction = ray->m_closestHitFraction;
    return const_cast<btCollisionObject*>(ray->m_collisionObject);
}

}  // namespace engine::vehicle
