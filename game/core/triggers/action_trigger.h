#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"
#include "game/core/action_manager.h"
#include "game/core/event_types.h"

namespace ActionTriggers {

/// Forwards named game events to scene-authored events, passing the payload on. Connects on its first
/// frame through the action manager found in the loaded scenes ("GlobalEventsController not found"
/// without one); each record uses its stored `eventType`.
class ActionTrigger : public engine::Component {
public:
    struct Event {
        std::string eventName;
        EventTypes eventType = EventTypes::Void;
        engine::SceneEvent<> _event;
        engine::SceneEvent<int> _eventInt;
        engine::SceneEvent<float> _eventFloat;
        engine::SceneEvent<bool> _eventBool;
        engine::SceneEvent<std::string> _eventString;
    };

    std::vector<Event> Events;
    std::string ShowEventDescription;

    /// Authoring aid: the manager's event names, or {"No GlobalEventsController found"}.
    std::vector<std::string> GetEvents() const;
    /// Authoring aid: the manager's descriptions of its events (none without a manager).
    std::map<std::string, std::string> Descriptions() const;

    void OnFirstFrame() override;

private:
    static inline engine::Ref<Managers::ActionManager> _actionManager;
    std::vector<engine::ScopedConnection> _connections;
};

}  // namespace ActionTriggers
