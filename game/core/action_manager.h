#pragma once
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "game/core/callback.h"
#include "game/core/event_types.h"
#include "game/core/singleton.h"

namespace Managers {

/// The scene's hub of named game events. Code connects to the events directly; scene triggers reach
/// them, and the events of every active IAction component, by name through the type registry.
class ActionManager : public Helpers::Singleton<ActionManager> {
public:
    ActionManager();

    engine::Event<> OnGameStarted;
    engine::Event<> OnGameEnded;
    engine::Event<> OnNewLevelLoaded;
    engine::Event<> OnGameLost;
    engine::Event<> OnGameWin;
    engine::Event<> OnGameRestarted;
    engine::Event<int> OnLevelChanged;
    engine::Event<float> OnGameMoneyChanged;
    engine::Event<float> OnLevelMoneyChanged;
    engine::Event<> OnPerformanceDropMid;
    engine::Event<> OnPerformanceDropLow;

    /// Event name -> text shown to designers.
    std::map<std::string, std::string> Descriptions;

    /// This manager first, then every active IAction component of the loaded scenes in search order.
    std::vector<engine::Component*> GetActionComponents();
    /// Names of the events of those components whose payload is none, int, float, bool or text.
    std::vector<std::string> GetActionNames();
    /// Payload kind of the first such event with that name; Void and an error line when there is none.
    ActionTriggers::EventTypes GetActionType(const std::string& actionName);

    /// Connects `callback` to the first event with that name. Errors (nothing connected) when no event
    /// has the name or its payload is not the callback's. The listener lives as long as the event holder.
    template <class... A>
    engine::Connection AddListenerToAction(const std::string& actionName, std::type_identity_t<Callback<A...>> callback) {
        static_assert(sizeof...(A) <= 1);
        return Connect(actionName, KindFor<A...>(), true, [callback](const nlohmann::json& payload) {
            if constexpr (sizeof...(A) == 0)
                callback();
            else
                callback(FromJson<std::decay_t<A>...>(payload));
        });
    }

    /// Connects a scene-authored event to the first event with that name: raising it invokes `event`
    /// (passing the payload on). Nothing connected, and nothing logged, when no event has the name.
    /// `owner` is the component holding `event`: once it is gone the listener does nothing.
    template <class... A>
    engine::Connection ConnectEventToAction(engine::SceneEvent<A...>& event, const std::string& actionName,
                                            engine::Component* owner = nullptr) {
        static_assert(sizeof...(A) <= 1);
        engine::Ref<engine::Component> guard(owner);
        bool guarded = owner != nullptr;
        engine::SceneEvent<A...>* target = &event;
        return Connect(actionName, KindFor<A...>(), false, [target, guard, guarded](const nlohmann::json& payload) {
            if (guarded && !guard) return;
            if constexpr (sizeof...(A) == 0)
                target->Invoke();
            else
                target->Invoke(FromJson<std::decay_t<A>...>(payload));
        });
    }

private:
    template <class... A>
    static constexpr engine::PayloadKind KindFor() {
        return engine::detail::KindOf<A...>();
    }
    template <class V>
    static V FromJson(const nlohmann::json& j) {
        if constexpr (std::is_same_v<V, std::string>)
            return j.is_string() ? j.get<std::string>() : std::string();
        else if constexpr (std::is_same_v<V, bool>)
            return j.is_boolean() ? j.get<bool>() : false;
        else
            return j.is_number() ? j.get<V>() : V{};
    }
    engine::Connection Connect(const std::string& actionName, engine::PayloadKind kind, bool logMissing,
                               std::function<void(const nlohmann::json&)> listener);
};

}  // namespace Managers
