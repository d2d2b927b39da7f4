#pragma once
#include "game/vehicle/weapon_type.h"

namespace Vortanix {

/// Multipliers a wave applies to a hostile car's bullets.
struct WaveBulletParameters {
    float speedFactor = 1;
    float lifeTimeDurationFactor = 1;
    float aimRangeFactor = 1;
    float damageFactor = 1;
};

/// A wave's override for one of a hostile car's guns.
struct WaveGunParameters {
    /// Which of the car's guns this is for.
    WeaponType weaponType = WeaponType::Rifle;
    bool burstFire = false;
    float fireRateFactor = 1;
    float fireDelayFactor = 1;
    float burstDelayFactor = 1;
    /// Note the default of 3, not 1.
    float burstFireCountFactor = 3;
    WaveBulletParameters bulletFactors;
};

}  // namespace Vortanix
