#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "game/core/triggers/object_scene_event.h"

namespace Helpers {

/// Relays the start and end of collisions with objects whose tag is one of `tags` to scene events,
/// with the other object.
class CollisionRelay : public engine::Component {
public:
    ObjectSceneEvent collisionEnter;
    ObjectSceneEvent collisionExit;
    std::vector<std::string> tags;

    void OnCollisionEnter(const engine::physics::Collision& collision) override;
    void OnCollisionExit(const engine::physics::Collision& collision) override;

private:
    void Relay(const engine::physics::Collision& collision, ObjectSceneEvent& event);
};

}  // namespace Helpers
