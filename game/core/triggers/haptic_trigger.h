#pragma once
#include "engine/core/ref.h"
#include "engine/services/haptics.h"
#include "game/core/triggers/base_trigger.h"
#include "game/core/triggers/haptic_manager.h"

namespace ActionTriggers {

/// Plays a haptic preset through the HapticManager whenever its named event is raised.
class HapticTrigger : public BaseTrigger {
public:
    engine::services::HapticPreset presetType = engine::services::HapticPreset::LightImpact;

    void OnFirstFrame() override;

protected:
    void Trigger() override;

private:
    engine::Ref<Managers::HapticManager> _hapticManager;
};

}  // namespace ActionTriggers
