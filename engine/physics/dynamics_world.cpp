#include "engine/physics/dynamics_world.h"

#include "engine/physics/trigger_space.h"

namespace engine::physics {
namespace {

// x, y and z only: the fourth lane of a Bullet vector is not always written.
bool Same(const btVector3& a, const btVector3& b) { return a.x() == b.x() && a.y() == b.y() && a.z() == b.z(); }

}  // namespace

void DynamicsWorld::updateAabbs() {
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
        btCollisionObject* o = m_collisionObjects[i];
        btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        if (!proxy) continue;
        btVector3 lo, hi;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), lo, hi);
        lo -= threshold;
        hi += threshold;
        if (getDispatchInfo().m_useContinuous && o->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
            !o->isStaticOrKinematicObject()) {
            btVector3 lo2, hi2;
            o->getCollisionShape()->getAabb(o->getInterpolationWorldTransform(), lo2, hi2);
            lo.setMin(lo2 - threshold);
            hi.setMax(hi2 + threshold);
        }
        if (Same(lo, proxy->m_aabbMin) && Same(hi, proxy->m_aabbMax)) continue;
        if (o->isStaticObject() || (hi - lo).length2() < btScalar(1e12))
            m_broadphasePairCache->setAabb(proxy, lo, hi, m_dispatcher1);
        else
            updateSingleAabb(o);  // a runaway box: Bullet's own update reports it and takes the object out
    }
}

void DynamicsWorld::performDiscreteCollisionDetection() {
    btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    if (triggers) triggers->Detect(*this);
}

}  // namespace engine::physics
