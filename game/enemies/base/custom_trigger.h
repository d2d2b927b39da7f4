#pragma once
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_event.h"

namespace engine {
class SceneObject;
}

namespace Vortanix {

/// A trigger event: scene-authored calls (run with their fixed arguments) plus code listeners that
/// receive the other collider's object. Reads and writes as the scene-event format.
class TriggerObjectEvent : public engine::detail::CustomJsonField {
public:
    engine::SceneEvent<> calls;

    engine::Connection AddListener(std::function<void(engine::SceneObject&)> fn) {
        return _listeners.Connect(std::move(fn));
    }
    void Invoke(engine::SceneObject& other) {
        calls.Invoke();
        _listeners.Raise(other);
    }

    void ReadJson(const nlohmann::json& j, const engine::FieldContext& ctx) { calls.ReadJson(j, ctx); }
    nlohmann::json WriteJson() const { return calls.WriteJson(); }

    TriggerObjectEvent() = default;
    TriggerObjectEvent(const TriggerObjectEvent& o) : calls(o.calls) {}
    TriggerObjectEvent& operator=(const TriggerObjectEvent& o) {
        calls = o.calls;
        return *this;
    }

private:
    engine::Event<engine::SceneObject&> _listeners;
};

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
