#pragma once
// Which pairs of Bullet objects of the physics world are worth testing, as the world's broadphase
// filter, its near callback and the trigger space all decide them. Internal to the physics module.
#include <cstdint>

#include <btBulletDynamicsCommon.h>

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {

/// What the pair rules need to know of one Bullet object.
struct ObjectInfo {
    Rigidbody* body = nullptr;
    Collider* collider = nullptr;  // own object of a static or trigger collider
    bool trigger = false;
    bool dynamic = false;
    bool solidless = false;  // a body with no solid collider touches nothing itself
    std::uint32_t layerBits = 1;
    std::uint32_t collideMask = 0xFFFFFFFFu;
    bool known = false;
};

/// Fills in the layers of a collider's own object or a body alone (true), or nothing for another
/// object (false): what LayersMeet reads, without the rest of Describe.
inline bool ReadLayers(const btCollisionObject* o, ObjectInfo& info) {
    if (o->getUserIndex() == 1) {
        const auto* c = static_cast<const Collider*>(o->getUserPointer());
        info.layerBits = 1u << c->CachedLayer();
        info.collideMask = c->CachedCollideMask();
        return true;
    }
    if (o->getUserIndex() == 2) {
        const auto* b = static_cast<const Rigidbody*>(o->getUserPointer());
        info.layerBits = b->LayerBits();
        info.collideMask = b->CollideMask();
        return true;
    }
    return false;
}

inline ObjectInfo Describe(const btCollisionObject* o) {
    ObjectInfo info;
    info.known = ReadLayers(o, info);
    if (o->getUserIndex() == 1) {
        auto* c = static_cast<Collider*>(o->getUserPointer());
        info.collider = c;
        info.body = c->AttachedRigidbody();
        info.trigger = o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    } else if (o->getUserIndex() == 2) {
        auto* b = static_cast<Rigidbody*>(o->getUserPointer());
        info.body = b;
        info.dynamic = !b->IsKinematic();
        info.solidless = info.layerBits == 0;
    }
    return info;
}

/// Which pairs are worth a narrow phase: never a body with itself, solids only when something in the
/// pair is dynamic, triggers with anything (static or kinematic included) but two unattached triggers.
inline bool PairWanted(const ObjectInfo& a, const ObjectInfo& b) {
    if (!a.known || !b.known) return true;
    if (a.body && a.body == b.body) return false;
    if (a.solidless || b.solidless) return false;
    if (!a.trigger && !b.trigger) return a.dynamic || b.dynamic;
    if (a.trigger && b.trigger) return a.body || b.body;
    return true;
}

/// Whether any component would hear a contact of the object's colliders: one on a collider's object
/// or on its body's object that overrides a contact hook (what contact delivery calls). A trigger pair
/// that neither side hears changes nothing, so it need not be found at all. True for other objects.
inline bool Heard(const ObjectInfo& info) {
    if (!info.known) return true;
    if (info.body && info.body->Owner().HasContactListeners()) return true;
    if (info.collider) return info.collider->Owner().HasContactListeners();
    if (!info.body) return true;
    for (const Collider* c : info.body->AttachedColliders())
        if (c->Owner().HasContactListeners()) return true;
    return false;
}

inline bool LayersMeet(const ObjectInfo& a, const ObjectInfo& b) {
    return (a.layerBits & b.collideMask) != 0 && (b.layerBits & a.collideMask) != 0;
}

/// A kinematic body, or the own object of a static solid collider: what PairWanted calls neither
/// dynamic nor a trigger.
inline bool StillSolid(const btCollisionObject* o) {
    if (o->getUserIndex() == 2) return static_cast<const Rigidbody*>(o->getUserPointer())->IsKinematic();
    if (o->getUserIndex() == 1) return !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    return false;
}

/// The same layer test between the single colliders of two compound bodies (or a compound and a
/// collider), so a body whose colliders sit on different layers meets each by its own layer.
inline bool ChildPairWanted(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* c0 = static_cast<const Collider*>(s0->getUserPointer());
    auto* c1 = static_cast<const Collider*>(s1->getUserPointer());
    if (!c0 || !c1) return true;
    return ((1u << c0->CachedLayer()) & c1->CachedCollideMask()) != 0;
}

/// The collider a contact point names: the child `childIndex` of a body's compound (the first child
/// for an index out of range), else the object's own shape's collider.
inline Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape && shape->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        int n = compound->getNumChildShapes();
        if (n == 0) return nullptr;
        if (childIndex < 0 || childIndex >= n) childIndex = 0;
        return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
    }
    return shape ? static_cast<Collider*>(shape->getUserPointer()) : nullptr;
}

}  // namespace engine::physics
