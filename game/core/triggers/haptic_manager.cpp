#include "game/core/triggers/haptic_manager.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace Managers {

void HapticManager::Haptic(engine::services::HapticPreset presetType) {
    const double now = GetWorld().GetTime().GameTimeExact();
    if (now - _lastHapticTime < minBreak) return;
    GetWorld().Service<engine::services::Haptics>().Play(presetType);
    _lastHapticTime = now;
}

}  // namespace Managers

ENGINE_TYPE(Managers::HapticManager, "Managers.HapticManager") {
    t.Field("minBreak", &Managers::HapticManager::minBreak).AtLeast(0);
    t.Field("showHaptic", &Managers::HapticManager::showHaptic);
}
