// Registers the wave setup records so wave data files can name their fields.
#include "engine/core/type_registry.h"
#include "game/enemies/base/enemy_car_data.h"
#include "game/enemies/base/enemy_human_data.h"
#include "game/enemies/base/wave_gun_parameters.h"

// These names sit one level below a gun's own fields, since WaveGunParameters holds this record as
// `bulletFactors`.
ENGINE_TYPE(Vortanix::WaveBulletParameters, "Vortanix.WaveBulletParameters") {
    using R = Vortanix::WaveBulletParameters;
    t.Field("speedFactor", &R::speedFactor).Field("lifeTimeDurationFactor", &R::lifeTimeDurationFactor);
    t.Field("aimRangeFactor", &R::aimRangeFactor).Field("damageFactor", &R::damageFactor);
}

// The element type of a car's `guns` list. It relies on the bullet record registered above for its
// last field.
ENGINE_TYPE(Vortanix::WaveGunParameters, "Vortanix.WaveGunParameters") {
    using R = Vortanix::WaveGunParameters;
    t.Field("weaponType", &R::weaponType).Field("burstFire", &R::burstFire);
    t.Field("fireRateFactor", &R::fireRateFactor).Field("fireDelayFactor", &R::fireDelayFactor);
    t.Field("burstDelayFactor", &R::burstDelayFactor).Field("burstFireCountFactor", &R::burstFireCountFactor);
    t.Field("bulletFactors", &R::bulletFactors);
}

ENGINE_TYPE(Vortanix::EnemyHumanData, "Vortanix.EnemyHumanData") {
    using R = Vortanix::EnemyHumanData;
    // The data name is `template`, but the member is `templ` because `template` is a reserved word
    // in C++. The quoted name is the one data files use, so renaming the member alone leaves them
    // valid.
    t.Field("template", &R::templ).Field("healthFactor", &R::healthFactor).Field("moneyFactor", &R::moneyFactor);
    t.Field("movementSpeedFactor", &R::movementSpeedFactor).Field("strikeDamageFactor", &R::strikeDamageFactor);
}

ENGINE_TYPE(Vortanix::EnemyCarData, "Vortanix.EnemyCarData") {
    using R = Vortanix::EnemyCarData;
    // `healthFactor` has the same name as in the human record but starts from 100 instead of 1, so
    // the two records are not interchangeable.
    t.Field("template", &R::templ).Field("healthFactor", &R::healthFactor).Field("moneyFactor", &R::moneyFactor);
    t.Field("drag", &R::drag).Field("guns", &R::guns);
}
