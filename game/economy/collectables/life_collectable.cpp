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
    if (PlayerController* player = Player())
        if (HealthController* health = player->Health()) health->Restore(lifeValue);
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
