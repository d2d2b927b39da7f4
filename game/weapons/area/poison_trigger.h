#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"

class PoisonArea;
namespace Vortanix {
class HealthController;
}

/// Placed on units that carry health: stepping onto a poison ribbon (a collider tagged "Poison"
/// carrying a PoisonArea) poisons the unit with the values of the fire trail that laid it. Each new
/// contact poisons afresh (the running poisoning is replaced); standing on the ribbon is one contact.
class PoisonTrigger : public engine::Component {
public:
    /// Raised with the poisoning's duration.
    engine::SceneEvent<float> onPoisoned;

    void OnFirstFrame() override;
    void OnTriggerStay(engine::physics::Collider& other) override;
    void OnDestroyed() override;

private:
    void Poison(PoisonArea& area);

    engine::Ref<Vortanix::HealthController> _healthController;
    engine::Ref<PoisonArea> _touching;
    double _lastTouchTime = -1;
    /// Until when a poisoning laid by the player's car runs (its kill counts for the fire trail).
    double _playerPoisonUntil = -1;
    engine::ScopedConnection _killed;
};
