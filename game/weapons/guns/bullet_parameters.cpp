#include "game/weapons/guns/bullet_parameters.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/type_registry.h"

namespace Vortanix {
namespace {

bool FixNegative(float& value, float fallback, const std::string& owner, const char* field) {
    if (std::isfinite(value) && value >= 0) return true;
    engine::Log::Warning(fmt::format("{} has a bad bulletParameters.{} ({}); using {}", owner, field, value, fallback));
    value = fallback;
    return false;
}

}  // namespace

void BulletParameters::MultiplyWithFactor(const WaveBulletParameters& factor) {
    speed *= factor.speedFactor;
    lifeTimeDuration *= factor.lifeTimeDurationFactor;
    aimRange *= factor.aimRangeFactor;
    damage *= factor.damageFactor;
}

bool BulletParameters::Sanitize(const std::string& owner) {
    const BulletParameters defaults;
    bool sound = FixNegative(speed, defaults.speed, owner, "speed");
    sound = FixNegative(aimRange, 0, owner, "aimRange") && sound;
    sound = FixNegative(rotationAnglePerFrame, defaults.rotationAnglePerFrame, owner, "rotationAnglePerFrame") && sound;
    sound = FixNegative(minRotationAngle, 0, owner, "minRotationAngle") && sound;
    if (initialVelocityFrameCount < 0) {
        engine::Log::Warning(fmt::format("{} has a bad bulletParameters.initialVelocityFrameCount ({}); using 0", owner,
                                         initialVelocityFrameCount));
        initialVelocityFrameCount = 0;
        sound = false;
    }
    return sound;
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::BulletParameters, "Vortanix.BulletParameters") {
    using P = Vortanix::BulletParameters;
    t.Field("speed", &P::speed).Field("lifeTimeDuration", &P::lifeTimeDuration).Field("aimRange", &P::aimRange);
    t.Field("damage", &P::damage).Field("isDirigible", &P::isDirigible);
    t.Field("rotationAnglePerFrame", &P::rotationAnglePerFrame).Field("dirigbleDelay", &P::dirigbleDelay);
    t.Field("decreaseRotationAnglePerSeconds", &P::decreaseRotationAnglePerSeconds);
    t.Field("minRotationAngle", &P::minRotationAngle).Field("angleDecreaseStartSeconds", &P::angleDecreaseStartSeconds);
    t.Field("dieWithBody", &P::dieWithBody).Field("useInitialVelocity", &P::useInitialVelocity);
    t.Field("initialVelocityFrameCount", &P::initialVelocityFrameCount);
}
