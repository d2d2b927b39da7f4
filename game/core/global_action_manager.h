#pragma once
#include "engine/core/event.h"
#include "game/core/iaction.h"
#include "game/core/singleton.h"

/// Holder of the game-wide bullet hit events (bullets raise them when the manager exists).
class GlobalActionManager : public Helpers::Singleton<GlobalActionManager>, public Core::Interfaces::IAction {
public:
    engine::Event<> EnemyBulletHitOnPlayer;
    engine::Event<> PlayerBulletHitOnEnemy;
};
