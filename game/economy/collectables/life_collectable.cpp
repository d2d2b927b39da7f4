#include "game/economy/collectables/life_collectable.h"

#include "engine/core/type_registry.h"
#include "game/economy/economy_report.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/player_controller.h"

namespace Vortanix {

void LifeCollectable::Collect() {
    if (isCollected) return;
    Collectable::Collect();
    _effect = OnDestroyed.Connect([this] { RestoreLife(); });
}

void LifeCollectable::RestoreLife() {
    EconomyReport::Of(GetWorld()).Count(EconomyReport::Kind::HealthPack);
    PlayerController* player = Player();
    HealthController* health = player ? player->Health() : nullptr;
    // A pack that arrives after the car has died does not bring it back (the game is already lost).
    if (health && !health->IsDead()) health->Restore(lifeValue);
}

void LifeCollectable::OnDespawn() {
    Collectable::OnDespawn();
    _effect.Disconnect();
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::LifeCollectable, "Vortanix.LifeCollectable") {
    t.Base<Vortanix::Collectable>();
    t.Field("lifeValue", &Vortanix::LifeCollectable::lifeValue);
}
