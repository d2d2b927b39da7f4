#include "game/economy/collectables/collector.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "game/core/vortanix_utils.h"
#include "game/economy/collectables/collectable.h"

namespace Vortanix {

void Collector::OnTriggerEnter(engine::physics::Collider& other) {
    if (other.Owner().Tag() != "Collectable") return;
    if (auto* collectable = Utils::FindComponentSelfOrParent<Collectable>(&other.Owner())) collectable->Collect();
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::Collector, "Vortanix.Collector") {}
