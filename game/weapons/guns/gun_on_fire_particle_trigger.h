#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"

namespace Vortanix {

/// A muzzle effect: while enabled, the particle system on its own object plays on every volley of the
/// nearest gun at or above it.
class GunOnFireParticleTrigger : public engine::Component {
public:
    bool IsAssigned() const { return _playAssigned; }

    void OnEnabled() override;
    void OnDisabled() override;

private:
    bool _playAssigned = false;
    engine::Connection _onFire;
};

}  // namespace Vortanix
