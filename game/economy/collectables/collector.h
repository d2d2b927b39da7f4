#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Vortanix {

class Collectable;

/// The car's pick-up volume (a trigger collider beside it): a collider tagged "Collectable" entering it
/// has its pick-up (on its object, else the nearest one above it) collected.
class Collector : public engine::Component {
public:
    /// Raised when a pick-up that was not collected yet starts its collection here.
    engine::Event<Collectable&> OnCollected;

    void OnTriggerEnter(engine::physics::Collider& other) override;
};

}  // namespace Vortanix
