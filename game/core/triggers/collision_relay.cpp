#include "game/core/triggers/collision_relay.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"

namespace Helpers {

void CollisionRelay::OnCollisionEnter(const engine::physics::Collision& c) { Relay(c, collisionEnter); }

void CollisionRelay::OnCollisionExit(const engine::physics::Collision& c) { Relay(c, collisionExit); }

void CollisionRelay::Relay(const engine::physics::Collision& collision, ObjectSceneEvent& event) {
    if (!collision.collider) return;
    engine::SceneObject& other = collision.collider->Owner();
    if (std::find(tags.begin(), tags.end(), other.Tag()) == tags.end()) return;
    event.Invoke(other);
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::CollisionRelay, "Helpers.CollisionRelay") {
    using C = Helpers::CollisionRelay;
    t.Field("collisionEnter", &C::collisionEnter).Field("collisionExit", &C::collisionExit).Field("tags", &C::tags);
}
