#include "game/economy/collectables/collector.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "game/core/vortanix_utils.h"
#include "game/economy/collectables/collectable.h"

namespace Vortanix {

void Collector::OnTriggerEnter(engine::physics::Collider& other) {
    if (other.Owner().Tag() != "Collectable") return;
    auto* collectable = Utils::FindComponentSelfOrParent<Collectable>(&other.Owner());
    if (!collectable || collectable->isCollected) return;
    collectable->Collect();
    OnCollected.Raise(*collectable);
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::Collector, "Vortanix.Collector") {}
