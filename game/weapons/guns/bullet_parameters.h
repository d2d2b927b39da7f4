#pragma once
#include <string>

#include "game/enemies/base/wave_gun_parameters.h"

namespace Vortanix {

/// A bullet's flight and damage values. The gun keeps one as its template; every bullet flies with
/// its own copy, so a homing bullet tightening its turn limit changes nothing else.
struct BulletParameters {
    /// Forward speed, world units per second. [Limits: >= 0]
    float speed = 20;
    /// Seconds of flight before the bullet dies; 0 or less: no limit.
    float lifeTimeDuration = 100;
    /// Radius of the turret's detection sphere, world units.
    float aimRange = 100;
    /// Damage per hit.
    float damage = 10;
    /// Homing bullet.
    bool isDirigible = false;
    /// Homing: most degrees the bullet may turn per physics step.
    float rotationAnglePerFrame = 10;
    /// Homing: seconds of straight flight, counted from the bullet's spawn, before homing starts.
    float dirigbleDelay = 1;
    /// Homing: how fast the turn limit shrinks, degrees per step per second; 0 or less: never.
    float decreaseRotationAnglePerSeconds = 0;
    /// Homing: the turn limit never shrinks below this.
    float minRotationAngle = 0.2f;
    /// Homing: bullet age after which the turn limit starts to shrink, seconds.
    float angleDecreaseStartSeconds = 1;
    /// At end of life, fall as a physical body instead of vanishing.
    bool dieWithBody = false;
    /// Carry the firing car's velocity for the first steps.
    bool useInitialVelocity = false;
    /// How many physics steps the car's velocity is carried.
    int initialVelocityFrameCount = 10;

    BulletParameters Clone() const { return *this; }
    /// Scales speed, lifetime, aim range and damage by the wave's factors.
    void MultiplyWithFactor(const WaveBulletParameters& factor);
    /// Replaces values a flight cannot use (negative speed or range, a negative step count) with safe
    /// ones, logging a warning that names `owner` and the field. Answers whether all were sound.
    bool Sanitize(const std::string& owner);
};

}  // namespace Vortanix
