#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "game/core/action_manager.h"

namespace ActionTriggers {

/// A component that does one fixed thing (Trigger) whenever the named game event `eventName` is
/// raised, whatever its payload. Subscribes on its first frame through the action manager found in
/// the loaded scenes; without one it logs "GlobalEventsController not found" and stays inert.
class BaseTrigger : public engine::Component {
public:
    std::string eventName;

    /// Authoring aid: the manager's event names, or {"No GlobalEventsController found"}.
    std::vector<std::string> GetEvents() const;
    /// Authoring aid: the manager's descriptions of its events (none without a manager).
    std::map<std::string, std::string> Descriptions() const;

    void OnFirstFrame() override;

protected:
    /// The effect of the trigger.
    virtual void Trigger() = 0;

    /// The action manager shared by every trigger, searched for again once it is gone.
    static Managers::ActionManager* FindActionManager();

private:
    static inline engine::Ref<Managers::ActionManager> _actionManager;
    /// Dropped with the trigger, so triggers made and destroyed in a long run leave no listeners behind.
    engine::ScopedConnection _subscription;
};

}  // namespace ActionTriggers
