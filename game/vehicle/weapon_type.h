#pragma once

namespace Vortanix {

/// The seven weapon kinds of a car; the key of the rig's weapon table, of weapon consumables and upgrades.
enum WeaponType : int {
    Rifle = 0,
    RocketLauncher = 1,
    SideSaw = 2,
    WreckBall = 3,
    FireTrail = 4,
    Shield = 5,
    MineSpawner = 6,
};

}  // namespace Vortanix
