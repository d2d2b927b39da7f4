#pragma once
#include <vector>

#include "engine/core/component.h"
#include "game/core/triggers/object_scene_event.h"
#include "game/core/triggers/tag.h"

namespace Helpers {

/// Relays its trigger volume's enter and leave to scene events, with the other object, for objects
/// whose tag is one of `tags` (others are ignored); can destroy its own object afterwards.
class TriggerRelay : public engine::Component {
public:
    ObjectSceneEvent triggerEnter;
    ObjectSceneEvent triggerExit;
    bool destroyOnEnter = false;
    bool destroyOnExit = false;
    std::vector<Tag> tags;

    void OnTriggerEnter(engine::physics::Collider& other) override;
    void OnTriggerExit(engine::physics::Collider& other) override;

private:
    void Relay(engine::physics::Collider& other, ObjectSceneEvent& event, bool destroyAfter);
};

}  // namespace Helpers
