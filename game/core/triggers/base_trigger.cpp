#include "game/core/triggers/base_trigger.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace ActionTriggers {

Managers::ActionManager* BaseTrigger::FindActionManager() {
    if (!_actionManager)
        if (engine::World* w = engine::World::Current()) _actionManager.Reset(w->FindFirst<Managers::ActionManager>());
    return _actionManager.Get();
}

std::vector<std::string> BaseTrigger::GetEvents() const {
    Managers::ActionManager* m = _actionManager.Get();
    return m ? m->GetActionNames() : std::vector<std::string>{"No GlobalEventsController found"};
}

std::map<std::string, std::string> BaseTrigger::Descriptions() const {
    Managers::ActionManager* m = _actionManager.Get();
    return m ? m->Descriptions : std::map<std::string, std::string>{};
}

void BaseTrigger::OnFirstFrame() {
    Managers::ActionManager* manager = FindActionManager();
    if (!manager) {
        engine::Log::Error("GlobalEventsController not found");
        return;
    }
    const std::vector<std::string> names = manager->GetActionNames();
    if (std::find(names.begin(), names.end(), eventName) == names.end())
        engine::Log::Info("Trigger on '" + Owner().Name() + "' follows the event '" + eventName +
                          "', which no component raises; it stays inert");
    // The payload is ignored, but the listener must take the event's own kind to be accepted.
    engine::Ref<BaseTrigger> self(this);
    auto fire = [self] {
        if (BaseTrigger* t = self.Get()) t->Trigger();
    };
    switch (manager->GetActionType(eventName)) {
        case EventTypes::Void: _subscription = manager->AddListenerToAction<>(eventName, fire); break;
        case EventTypes::Int: _subscription = manager->AddListenerToAction<int>(eventName, [fire](int) { fire(); }); break;
        case EventTypes::Float:
            _subscription = manager->AddListenerToAction<float>(eventName, [fire](float) { fire(); });
            break;
        case EventTypes::Bool: _subscription = manager->AddListenerToAction<bool>(eventName, [fire](bool) { fire(); }); break;
        case EventTypes::String:
            _subscription = manager->AddListenerToAction<std::string>(eventName, [fire](std::string) { fire(); });
            break;
    }
}

}  // namespace ActionTriggers

ENGINE_TYPE(ActionTriggers::BaseTrigger, "ActionTriggers.BaseTrigger") {
    t.Field("eventName", &ActionTriggers::BaseTrigger::eventName);
}
