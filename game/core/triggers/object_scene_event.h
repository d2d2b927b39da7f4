#pragma once
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/event.h"
#include "engine/core/field_codec.h"
#include "engine/core/scene_event.h"

namespace Helpers {

/// A scene-authored event whose argument is another scene object: the scene's calls run with their
/// fixed arguments (an object has no JSON form to pass on), and code listeners receive the object.
/// Reads and writes as the scene-event format.
class ObjectSceneEvent : public engine::detail::CustomJsonField {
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

    ObjectSceneEvent() = default;
    ObjectSceneEvent(const ObjectSceneEvent& o) : calls(o.calls) {}
    ObjectSceneEvent& operator=(const ObjectSceneEvent& o) {
        calls = o.calls;
        return *this;
    }

private:
    engine::Event<engine::SceneObject&> _listeners;
};

}  // namespace Helpers
