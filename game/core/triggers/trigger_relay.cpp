#include "game/core/triggers/trigger_relay.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"

namespace Helpers {

void TriggerRelay::OnTriggerEnter(engine::physics::Collider& other) { Relay(other, triggerEnter, destroyOnEnter); }

void TriggerRelay::OnTriggerExit(engine::physics::Collider& other) { Relay(other, triggerExit, destroyOnExit); }

void TriggerRelay::Relay(engine::physics::Collider& other, ObjectSceneEvent& event, bool destroyAfter) {
    engine::SceneObject& object = other.Owner();
    const std::string& tag = object.Tag();
    if (std::none_of(tags.begin(), tags.end(), [&](const Tag& t) { return t.value == tag; })) return;
    event.Invoke(object);
    if (destroyAfter && !IsDestroyed()) GetWorld().Destroy(Owner());
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::Tag, "Helpers.Tag") { t.Field("value", &Helpers::Tag::value); }

ENGINE_TYPE(Helpers::TriggerRelay, "Helpers.TriggerRelay") {
    using C = Helpers::TriggerRelay;
    t.Field("triggerEnter", &C::triggerEnter).Field("triggerExit", &C::triggerExit);
    t.Field("destroyOnEnter", &C::destroyOnEnter).Field("destroyOnExit", &C::destroyOnExit);
    t.Field("tags", &C::tags);
}
