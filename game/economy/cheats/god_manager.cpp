#include "game/economy/cheats/god_manager.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "game/core/game_manager.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/health/health_controller.h"

namespace Vortanix {

void GodManager::EarnMoney() {
    if (auto* game = Core::Managers::GameManager::Instance()) game->SetLevelMoney(game->LevelMoney() + hackMoney);
}

void GodManager::KillAllEnemies() {
    for (Enemy* enemy : GetWorld().FindAll<Enemy>())
        if (!enemy->IsDead())
            if (HealthController* health = enemy->Health()) health->Kill();
}

void GodManager::OnFrame() {
    auto& input = GetWorld().Service<engine::input::InputSystem>();
    if (input.KeyPressed("K")) KillAllEnemies();
    if (input.KeyPressed("M")) EarnMoney();
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::GodManager, "Vortanix.GodManager") {
    using C = Vortanix::GodManager;
    t.Field("noGuns", &C::noGuns).Field("everyoneInvincible", &C::everyoneInvincible).Field("hackMoney", &C::hackMoney);
    t.Operation("EarnMoney", &C::EarnMoney).Operation("KillAllEnemies", &C::KillAllEnemies);
}
