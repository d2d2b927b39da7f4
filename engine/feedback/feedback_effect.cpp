#include "engine/feedback/feedback_effect.h"

#include "engine/core/type_registry.h"

namespace engine::feedback {

EffectKind EffectKindNamed(const std::string& name) {
    if (name == "cameraShake") return EffectKind::CameraShake;
    if (name == "scalePunch") return EffectKind::ScalePunch;
    if (name == "flash") return EffectKind::Flash;
    if (name == "timeFreeze") return EffectKind::TimeFreeze;
    if (name == "haptic") return EffectKind::Haptic;
    if (name == "sound") return EffectKind::Sound;
    return EffectKind::Unknown;
}

}  // namespace engine::feedback

ENGINE_TYPE(engine::feedback::FeedbackEffect, "FeedbackEffect") {
    using E = engine::feedback::FeedbackEffect;
    t.Field("kind", &E::kind);
    t.Field("delay", &E::delay).AtLeast(0);
    t.Field("duration", &E::duration).AtLeast(0);
    t.Field("amplitude", &E::amplitude).AtLeast(0);
    t.Field("frequency", &E::frequency).AtLeast(0);
    t.Field("punch", &E::punch);
    t.Field("vibrato", &E::vibrato).AtLeast(0);
    t.Field("color", &E::color);
    t.Field("timeScale", &E::timeScale).AtLeast(0.001).AtMost(1);
    t.Field("target", &E::target);
    t.Field("preset", &E::preset);
    t.Field("sound", &E::sound);
    t.Field("volume", &E::volume).AtLeast(0);
    t.Field("pitch", &E::pitch).Above(0);
}
