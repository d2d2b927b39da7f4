#pragma once
#include "engine/core/scene_object.h"
#include "game/core/level_manager.h"

namespace Vortanix {

/// Where pieces a weapon leaves in the arena (mines, poison areas) go: under the loaded level, so a
/// level change removes them with it; at the scene's root when no level is loaded.
inline engine::Transform* LevelParent() {
    Managers::LevelManager* levels = Managers::LevelManager::Exists() ? Managers::LevelManager::Instance() : nullptr;
    engine::SceneObject* level = levels ? levels->ActiveLevelObject() : nullptr;
    return level ? &level->GetTransform() : nullptr;
}

}  // namespace Vortanix
