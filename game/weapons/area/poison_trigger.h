#pragma once
#include <array>
#include <cstddef>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"

class PoisonArea;
namespace engine::physics {
class Collider;
}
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
    /// The area a poison collider belongs to (on it or a parent), remembered for the last few spans.
    PoisonArea* AreaOf(engine::physics::Collider& poison);

    struct KnownSpan {
        engine::Ref<engine::physics::Collider> span;
        engine::Ref<PoisonArea> area;
    };
    std::array<KnownSpan, 4> _knownSpans;
    std::size_t _nextKnownSpan = 0;

    engine::Ref<Vortanix::HealthController> _healthController;
    engine::Ref<PoisonArea> _touching;
    double _lastTouchTime = -1;
    /// Until when a poisoning laid by the player's car runs (its kill counts for the fire trail).
    double _playerPoisonUntil = -1;
    engine::ScopedConnection _killed;
};
