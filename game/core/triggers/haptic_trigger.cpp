#include "game/core/triggers/haptic_trigger.h"

#include "engine/core/type_registry.h"

namespace ActionTriggers {

void HapticTrigger::OnFirstFrame() {
    BaseTrigger::OnFirstFrame();
    _hapticManager.Reset(Managers::HapticManager::Request());
}

void HapticTrigger::Trigger() {
    // A manager made after this trigger started is still found.
    if (!_hapticManager) _hapticManager.Reset(Managers::HapticManager::Request());
    if (Managers::HapticManager* m = _hapticManager.Get()) m->Haptic(presetType);
}

}  // namespace ActionTriggers

ENGINE_TYPE(ActionTriggers::HapticTrigger, "ActionTriggers.HapticTrigger") {
    t.Base<ActionTriggers::BaseTrigger>();
    t.Field("presetType", &ActionTriggers::HapticTrigger::presetType);
}
