#pragma once
#include <string>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/services/haptics.h"

namespace engine::feedback {

/// What an effect does, named in data by FeedbackEffect::kind.
enum class EffectKind { Unknown, CameraShake, ScalePunch, Flash, TimeFreeze, Haptic, Sound };

/// The kind named by `name` ("cameraShake", "scalePunch", "flash", "timeFreeze", "haptic", "sound");
/// Unknown for any other text.
EffectKind EffectKindNamed(const std::string& name);

/// One effect of a FeedbackPlayer, described as data. Each kind reads the fields it needs:
///  - "cameraShake": the main camera's view moves up to `amplitude` world units, `frequency` swings per
///    second, fading to still over `duration` seconds.
///  - "scalePunch": the local scale of `target` (the player's own object when empty) is punched by
///    `punch` and springs back over `duration` seconds with `vibrato` swings per second.
///  - "flash": a full-screen overlay of `color` (its alpha is the start opacity) fades out over `duration`.
///  - "timeFreeze": the time scale is held at `timeScale` for `duration` seconds of unscaled time.
///  - "haptic": the haptics service plays `preset`.
///  - "sound": the audio service plays the sound named `sound` at `volume` and `pitch`.
/// Every effect starts `delay` seconds of unscaled time after Play, and runs on unscaled time, so a
/// freeze does not hold the other effects.
struct FeedbackEffect {
    std::string kind;
    float delay = 0;           ///< seconds [Limits: >= 0]
    float duration = 0.2f;     ///< seconds [Limits: >= 0]
    float amplitude = 0.25f;   ///< world units (cameraShake)
    float frequency = 30;      ///< swings per second (cameraShake)
    Vec3 punch{0.25f, 0.25f, 0.25f};  ///< added scale at the peak (scalePunch)
    int vibrato = 8;                  ///< swings per second (scalePunch)
    Color color{1, 1, 1, 0.6f};       ///< flash colour and start opacity
    float timeScale = 0.02f;          ///< time scale while frozen [Limits: 0.001..1]
    Ref<SceneObject> target;          ///< scalePunch target; empty: the player's object
    services::HapticPreset preset = services::HapticPreset::LightImpact;
    std::string sound;   ///< sound name (sound)
    float volume = 1;    ///< gain, 1 = as described (sound)
    float pitch = 1;     ///< playback rate (sound)
};

}  // namespace engine::feedback
