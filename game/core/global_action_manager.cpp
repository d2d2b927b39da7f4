#include "game/core/global_action_manager.h"

#include "engine/core/type_registry.h"

ENGINE_TYPE(GlobalActionManager, "GlobalActionManager") {
    t.Event("EnemyBulletHitOnPlayer", &GlobalActionManager::EnemyBulletHitOnPlayer);
    t.Event("PlayerBulletHitOnEnemy", &GlobalActionManager::PlayerBulletHitOnEnemy);
}
