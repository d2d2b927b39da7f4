#pragma once
// Layer filters of query callbacks on the Bullet objects of the physics world. Internal to the physics
// and vehicle modules.
#include <cstdint>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {

/// Whether any collider of a Bullet object of the physics world could pass a query's layer mask (the
/// collider of a static or trigger object, or any solid collider of a body; the exact collider is
/// checked per hit). Triggers only with includeTriggers. False for objects the world did not make.
inline bool ObjectMayPass(const btCollisionObject* o, std::uint32_t mask, bool includeTriggers) {
    if (o->getUserIndex() == 1) {
        auto* c = static_cast<const Collider*>(o->getUserPointer());
        return ((mask >> c->CachedLayer()) & 1u) && (includeTriggers || !c->isTrigger);
    }
    if (o->getUserIndex() == 2) return (static_cast<const Rigidbody*>(o->getUserPointer())->LayerBits() & mask) != 0;
    return false;
}

}  // namespace engine::physics
