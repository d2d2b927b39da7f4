#include "game/core/triggers/action_trigger.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace ActionTriggers {

std::vector<std::string> ActionTrigger::GetEvents() const {
    Managers::ActionManager* m = _actionManager.Get();
    return m ? m->GetActionNames() : std::vector<std::string>{"No GlobalEventsController found"};
}

std::map<std::string, std::string> ActionTrigger::Descriptions() const {
    Managers::ActionManager* m = _actionManager.Get();
    return m ? m->Descriptions : std::map<std::string, std::string>{};
}

void ActionTrigger::OnFirstFrame() {
    if (!_actionManager) _actionManager.Reset(GetWorld().FindFirst<Managers::ActionManager>());
    Managers::ActionManager* manager = _actionManager.Get();
    if (!manager) {
        engine::Log::Error("GlobalEventsController not found");
        return;
    }
    const std::vector<std::string> names = manager->GetActionNames();
    for (Event& e : Events) {
        // The manager connects an unknown name silently; the designer still hears of it, once.
        if (std::find(names.begin(), names.end(), e.eventName) == names.end()) {
            engine::Log::Info("ActionTrigger on '" + Owner().Name() + "' follows the event '" + e.eventName +
                              "', which no component raises; it is skipped");
            continue;
        }
        switch (e.eventType) {
            case EventTypes::Void: _connections.emplace_back(manager->ConnectEventToAction(e._event, e.eventName, this)); break;
            case EventTypes::Int: _connections.emplace_back(manager->ConnectEventToAction(e._eventInt, e.eventName, this)); break;
            case EventTypes::Float:
                _connections.emplace_back(manager->ConnectEventToAction(e._eventFloat, e.eventName, this));
                break;
            case EventTypes::Bool:
                _connections.emplace_back(manager->ConnectEventToAction(e._eventBool, e.eventName, this));
                break;
            case EventTypes::String:
                _connections.emplace_back(manager->ConnectEventToAction(e._eventString, e.eventName, this));
                break;
        }
    }
}

}  // namespace ActionTriggers

ENGINE_TYPE(ActionTriggers::ActionTrigger::Event, "ActionTriggers.ActionTrigger.Event") {
    using E = ActionTriggers::ActionTrigger::Event;
    t.Field("eventName", &E::eventName).Field("eventType", &E::eventType);
    t.Field("_event", &E::_event).Field("_eventInt", &E::_eventInt).Field("_eventFloat", &E::_eventFloat);
    t.Field("_eventBool", &E::_eventBool).Field("_eventString", &E::_eventString);
}

ENGINE_TYPE(ActionTriggers::ActionTrigger, "ActionTriggers.ActionTrigger") {
    using C = ActionTriggers::ActionTrigger;
    t.Field("Events", &C::Events).Field("ShowEventDescription", &C::ShowEventDescription);
}
