/*
 * Keeps one candidate list per layer mask and fills it at the first request after an invalidation,
 * so later requests with that mask reuse the scan.
 */
#include "engine/vehicle/wheel_ground.h"

#include "engine/physics/object_layers.h"
#include "engine/physics/physics_world.h"

namespace engine::vehicle {

const std::vector<const btCollisionObject*>* WheelGround::For(std::uint32_t mask) {
    List* list = nullptr;
    for (List& l : _lists)
        if (l.mask == mask) list = &l;
    if (!list) list = &_lists.emplace_back(List{mask, false, false, {}});
    if (!list->fresh) Gather(*list);
    return list->tooMany ? nullptr : &list->objects;
}

void WheelGround::Gather(List& list) {
    list.fresh = true;
    list.tooMany = false;
    list.objects.clear();
    const btCollisionObjectArray& all = physics::PhysicsWorld::Of(_world).Native().getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
        const btCollisionObject* o = all[i];
        if (!o->getBroadphaseHandle() || !o->hasContactResponse() || !physics::ObjectMayPass(o, list.mask, false))
            continue;
        // Tested before adding, so 64 objects still fit and the 65th marks the list as too many;
        // For then returns null instead of the partial list.
        if (list.objects.size() == kMostObjects) {
            list.tooMany = true;
            return;
        }
        list.objects.push_back(o);
    }
}

}  // namespace engine::vehicle
