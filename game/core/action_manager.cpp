#include "game/core/action_manager.h"

#include "engine/core/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/core/iaction.h"

namespace Managers {

namespace {

struct NamedEvent {
    const engine::EventInfo* info;
    void* self;
};

bool IsLookupKind(engine::PayloadKind k) { return k != engine::PayloadKind::Other; }

ActionTriggers::EventTypes ToEventType(engine::PayloadKind k) {
    switch (k) {
        case engine::PayloadKind::Int: return ActionTriggers::EventTypes::Int;
        case engine::PayloadKind::Float: return ActionTriggers::EventTypes::Float;
        case engine::PayloadKind::Bool: return ActionTriggers::EventTypes::Bool;
        case engine::PayloadKind::Text: return ActionTriggers::EventTypes::String;
        default: return ActionTriggers::EventTypes::Void;
    }
}

std::vector<NamedEvent> EventsOf(engine::Component& c) {
    std::vector<NamedEvent> out;
    const engine::TypeInfo* type = c.Type();
    if (!type) return out;
    for (auto& [info, self] : type->AllEvents(engine::TypeRegistry::AsType(*type, c))) out.push_back({info, self});
    return out;
}

}  // namespace

ActionManager::ActionManager() {
    Descriptions["OnGameStarted"] = "Triggered when player or auto play functionality starts the game";
    Descriptions["OnGameLost"] = "Triggered when player lost the game";
}

std::vector<engine::Component*> ActionManager::GetActionComponents() {
    std::vector<engine::Component*> out{this};
    for (Core::Interfaces::IAction* holder : GetWorld().FindAll<Core::Interfaces::IAction>())
        if (auto* c = dynamic_cast<engine::Component*>(holder); c && c != this) out.push_back(c);
    return out;
}

std::vector<std::string> ActionManager::GetActionNames() {
    std::vector<std::string> names;
    for (engine::Component* c : GetActionComponents())
        for (const NamedEvent& e : EventsOf(*c))
            if (IsLookupKind(e.info->kind)) names.push_back(e.info->name);
    return names;
}

ActionTriggers::EventTypes ActionManager::GetActionType(const std::string& actionName) {
    for (engine::Component* c : GetActionComponents())
        for (const NamedEvent& e : EventsOf(*c))
            if (IsLookupKind(e.info->kind) && e.info->name == actionName) return ToEventType(e.info->kind);
    engine::Log::Error("Action not found: " + actionName);
    return ActionTriggers::EventTypes::Void;
}

engine::Connection ActionManager::Connect(const std::string& actionName, engine::PayloadKind kind, bool logMissing,
                                          std::function<void(const nlohmann::json&)> listener) {
    for (engine::Component* c : GetActionComponents()) {
        for (const NamedEvent& e : EventsOf(*c)) {
            if (e.info->name != actionName) continue;
            if (e.info->kind != kind || !e.info->connect) {
                engine::Log::Error("Action " + actionName + " has another payload type than its listener");
                return {};
            }
            return e.info->connect(e.self, std::move(listener));
        }
    }
    if (logMissing) engine::Log::Error("Action " + actionName + " not found");
    return {};
}

}  // namespace Managers

ENGINE_TYPE(Managers::ActionManager, "Managers.ActionManager") {
    using A = Managers::ActionManager;
    t.Event("OnGameStarted", &A::OnGameStarted).Event("OnGameEnded", &A::OnGameEnded);
    t.Event("OnNewLevelLoaded", &A::OnNewLevelLoaded).Event("OnGameLost", &A::OnGameLost);
    t.Event("OnGameWin", &A::OnGameWin).Event("OnGameRestarted", &A::OnGameRestarted);
    t.Event("OnLevelChanged", &A::OnLevelChanged).Event("OnGameMoneyChanged", &A::OnGameMoneyChanged);
    t.Event("OnLevelMoneyChanged", &A::OnLevelMoneyChanged);
    t.Event("OnPerformanceDropMid", &A::OnPerformanceDropMid).Event("OnPerformanceDropLow", &A::OnPerformanceDropLow);
}
