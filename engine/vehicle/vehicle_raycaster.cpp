#include "engine/vehicle/vehicle_raycaster.h"

#include "engine/physics/collider.h"
#include "engine/physics/object_layers.h"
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

}  // namespace

const btCollisionObject* VehicleRaycaster::Remembered(std::size_t n) const {
    if (searchInterval <= 1 || n >= _memory.size()) return nullptr;
    physics::Collider* c = _memory[n].ground.Get();
    if (!c || !c->IsActiveAndEnabled() || c->isTrigger || c->AttachedRigidbody()) return nullptr;
    if ((_step + n) % static_cast<std::uint64_t>(searchInterval) == 0) return nullptr;  // this wheel's search step
    return c->OwnObject();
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
    if (ground) {
        const btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
        _world.rayTestSingle(a, b, const_cast<btCollisionObject*>(ground), ground->getCollisionShape(),
                             ground->getWorldTransform(), single);
    }
    // A wheel already in the air that misses its old ground stays in the air until its search step.
    if (!single.hasHit() && !(ground && memory.airborne)) {
        _world.rayTest(from, to, full);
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
