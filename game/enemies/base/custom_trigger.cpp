/*
 * Enter and exit share one path: the tag of the other collider's own object is checked against the
 * list, the matching event is raised, and then the volume may destroy its own object. An object
 * with an unlisted tag stops at the first step, so it does not use up a volume that destroys
 * itself.
 */
#include "game/enemies/base/custom_trigger.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"

namespace Vortanix {

bool CustomTrigger::Accepts(const std::string& tag) const {
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

void CustomTrigger::OnTriggerEnter(engine::physics::Collider& other) { Relay(other, triggerEnter, destroyOnEnter); }

void CustomTrigger::OnTriggerExit(engine::physics::Collider& other) { Relay(other, triggerExit, destroyOnExit); }

void CustomTrigger::Relay(engine::physics::Collider& other, TriggerObjectEvent& event, bool destroyAfter) {
    engine::SceneObject& object = other.Owner();
    if (!Accepts(object.Tag())) return;
    event.Invoke(object);
    // A listener may have destroyed this component during the event, so that is checked before the
    // owner is reached.
    if (destroyAfter && !IsDestroyed()) GetWorld().Destroy(Owner());
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::CustomTrigger, "Vortanix.CustomTrigger") {
    using C = Vortanix::CustomTrigger;
    t.Field("triggerEnter", &C::triggerEnter).Field("triggerExit", &C::triggerExit);
    t.Field("destroyOnEnter", &C::destroyOnEnter).Field("destroyOnExit", &C::destroyOnExit);
    t.Field("tags", &C::tags);
}
