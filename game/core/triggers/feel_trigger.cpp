#include "game/core/triggers/feel_trigger.h"

#include "engine/core/type_registry.h"

namespace Core::ActionTriggers {

void FeelTrigger::Trigger() {
    for (auto& player : feedbacks)
        if (engine::feedback::FeedbackPlayer* p = player.Get()) p->Play();
}

}  // namespace Core::ActionTriggers

ENGINE_TYPE(Core::ActionTriggers::FeelTrigger, "Core.ActionTriggers.FeelTrigger") {
    t.Base<ActionTriggers::BaseTrigger>();
    t.Field("feedbacks", &Core::ActionTriggers::FeelTrigger::feedbacks);
}
