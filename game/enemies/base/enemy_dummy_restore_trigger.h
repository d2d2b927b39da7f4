#pragma once
#include "engine/core/component.h"

namespace Vortanix {

/// A volume along the inside of the arena's edge: a unit tagged "Enemy" that walks or drives into it
/// ends its scripted entry and switches to normal AI.
class EnemyDummyRestoreTrigger : public engine::Component {
public:
    void OnTriggerEnter(engine::physics::Collider& other) override;
};

}  // namespace Vortanix
