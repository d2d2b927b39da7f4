#pragma once
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_event.h"
#include "game/core/triggers/object_scene_event.h"

namespace engine {
class SceneObject;
}

namespace Vortanix {

/// A trigger event: scene-authored calls plus code listeners that receive the other collider's object.
using TriggerObjectEvent = Helpers::ObjectSceneEvent;

/// A reusable trigger-volume relay: raises `triggerEnter` / `triggerExit` with the other collider's
/// object when that object's tag is listed in `tags`, then optionally destroys its own object.
/// Turrets add one at run time to their range volume.
class CustomTrigger : public engine::Component {
public:
    TriggerObjectEvent triggerEnter;
    TriggerObjectEvent triggerExit;
    bool destroyOnEnter = false;
    bool destroyOnExit = false;
    /// Tags that count; with none listed nothing counts.
    std::vector<std::string> tags;

    /// Whether `tag` is one of `tags`.
    bool Accepts(const std::string& tag) const;

    void OnTriggerEnter(engine::physics::Collider& other) override;
    void OnTriggerExit(engine::physics::Collider& other) override;

private:
    void Relay(engine::physics::Collider& other, TriggerObjectEvent& event, bool destroyAfter);
};

}  // namespace Vortanix
