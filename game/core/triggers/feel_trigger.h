#pragma once
#include <vector>

#include "engine/core/ref.h"
#include "engine/feedback/feedback_player.h"
#include "game/core/triggers/base_trigger.h"

namespace Core::ActionTriggers {

/// Plays its feedback players, in list order, whenever its named event is raised.
class FeelTrigger : public ::ActionTriggers::BaseTrigger {
public:
    std::vector<engine::Ref<engine::feedback::FeedbackPlayer>> feedbacks;

protected:
    void Trigger() override;
};

}  // namespace Core::ActionTriggers
