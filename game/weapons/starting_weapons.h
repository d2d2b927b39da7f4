#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "game/vehicle/weapon_type.h"

namespace Vortanix {

/// Scene-side arming for scenes without waves (the car template starts unarmed): it switches on the
/// listed weapon types in the player's rig when the game starts, or on its first frame when the scene
/// has no session to start or it is already running.
class StartingWeapons : public engine::Component {
public:
    std::vector<WeaponType> weaponTypes;

    /// Switches the listed weapons on now; a type already on stays listed once.
    void Arm();

    void OnFirstFrame() override;
    void OnDestroyed() override;

private:
    engine::Connection _gameStarted;
};

}  // namespace Vortanix
