#pragma once
#include "engine/core/component.h"

namespace Vortanix {

/// The car's pick-up volume (a trigger collider beside it): a collider tagged "Collectable" entering it
/// has its pick-up (on its object, else the nearest one above it) collected.
class Collector : public engine::Component {
public:
    void OnTriggerEnter(engine::physics::Collider& other) override;
};

}  // namespace Vortanix
