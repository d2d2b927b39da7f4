#pragma once
#include <vector>

#include "engine/audio/sound_description.h"

namespace engine::audio {

/// Renders a sound description into mono samples at `sampleRate` (Hz), once, at load. `pitch` scales
/// every frequency (a music note plays an instrument at its own pitch); `gate` >= 0 replaces the
/// sound's duration (how long a note is held) for layers without their own. The noise source is the
/// synthesiser's own, seeded per render: the same description always renders the same samples, and the
/// game's random source is never drawn from.
std::vector<float> RenderSound(const SoundDescription& sound, int sampleRate, float pitch = 1, float gate = -1);

}  // namespace engine::audio
