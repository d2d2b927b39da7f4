#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/event.h"
#include "engine/core/field_codec.h"
#include "engine/core/ref.h"

namespace engine {

class SceneObject;

/// One call of a scene-authored event: an operation of a component on a target object.
struct SceneCall {
    Ref<SceneObject> target;
    std::string component;  ///< registered type name, or "SceneObject" for SetActive
    std::string operation;
    nlohmann::json argument;     ///< fixed argument (null: none)
    bool passArgument = false;   ///< pass the event's own payload instead
};

namespace detail {
/// Runs one call; logs an error when the target, component or operation cannot be found.
void InvokeSceneCall(const SceneCall& call, const nlohmann::json* passed);
void ReadSceneCalls(const nlohmann::json& j, std::vector<SceneCall>& out, const FieldContext& ctx);
nlohmann::json WriteSceneCalls(const std::vector<SceneCall>& calls);
}  // namespace detail

/// An event authored in a scene file: an ordered list of calls resolved by name through the type
/// registry, plus listeners added in code. Invoking runs the calls in order, then the listeners.
/// JSON: [{"target": <local id>, "component": "Type", "operation": "Name", "argument": v, "passArgument": b}]
template <class... Args>
class SceneEvent : public detail::CustomJsonField {
public:
    std::vector<SceneCall> calls;

    Connection AddListener(std::function<void(Args...)> fn) { return _listeners.Connect(std::move(fn)); }
    void RemoveAllListeners() { _listeners.DisconnectAll(); }
    std::size_t CallCount() const { return calls.size(); }

    void Invoke(Args... args) {
        nlohmann::json passed;
        if constexpr (sizeof...(Args) == 1) passed = nlohmann::json(args...);
        for (const SceneCall& c : std::vector<SceneCall>(calls)) detail::InvokeSceneCall(c, sizeof...(Args) == 1 ? &passed : nullptr);
        _listeners.Raise(args...);
    }

    void ReadJson(const nlohmann::json& j, const FieldContext& ctx) { detail::ReadSceneCalls(j, calls, ctx); }
    nlohmann::json WriteJson() const { return detail::WriteSceneCalls(calls); }

    SceneEvent() = default;
    SceneEvent(const SceneEvent& o) : calls(o.calls) {}
    SceneEvent& operator=(const SceneEvent& o) {
        calls = o.calls;
        return *this;
    }

private:
    Event<Args...> _listeners;
};

}  // namespace engine
