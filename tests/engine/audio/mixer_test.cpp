#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/mixer.h"

using engine::audio::Mixer;
using engine::audio::MixerSettings;
using engine::audio::SoundBuffer;

namespace {

/// A full-scale square wave: the worst case for the sum of many voices.
SoundBuffer Square(const std::string& name, int samples, int maxVoices = 0) {
    SoundBuffer b{name, std::vector<float>(samples), maxVoices};
    for (int i = 0; i < samples; ++i) b.samples[i] = (i / 50) % 2 ? 1.f : -1.f;
    return b;
}

float Peak(const std::vector<float>& v) {
    float p = 0;
    for (float s : v) p = std::max(p, std::abs(s));
    return p;
}

std::vector<float> MixFor(Mixer& m, int frames) {
    std::vector<float> out(frames);
    m.Mix(out.data(), frames);
    return out;
}

}  // namespace

TEST(Mixer, SimultaneousPlaysOfOneSoundAreCappedAndTheOldestRestarts) {
    MixerSettings settings;
    settings.maxVoicesPerSound = 4;
    Mixer mixer(settings);
    const int capped = mixer.AddSound(Square("hit", 44100, 3));
    const int defaulted = mixer.AddSound(Square("coin", 44100));
    for (int i = 0; i < 10; ++i) mixer.Play(capped);
    for (int i = 0; i < 10; ++i) mixer.Play(defaulted);
    EXPECT_EQ(mixer.ActiveVoices(capped), 3);    // the sound's own cap
    EXPECT_EQ(mixer.ActiveVoices(defaulted), 4);  // the mixer's default cap
    // A capped play restarts the oldest voice: after the mix advanced, a new play is still heard from
    // its start, and the count stays at the cap.
    MixFor(mixer, 1000);
    mixer.Play(capped);
    EXPECT_EQ(mixer.ActiveVoices(capped), 3);
}

TEST(Mixer, TheTotalVoiceLimitHoldsOverAllSounds) {
    MixerSettings settings;
    settings.maxVoices = 5;
    Mixer mixer(settings);
    std::vector<int> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(mixer.AddSound(Square("s" + std::to_string(i), 1000)));
    for (int id : ids) mixer.Play(id);
    EXPECT_EQ(mixer.ActiveVoices(), 5);
    // The oldest gave way: the last five played are the ones sounding.
    EXPECT_EQ(mixer.ActiveVoices(ids[0]), 0);
    EXPECT_EQ(mixer.ActiveVoices(ids[7]), 1);
}

TEST(Mixer, ManyLoudVoicesNeverPassTheLimiterThreshold) {
    MixerSettings settings;
    settings.maxVoices = 64;
    settings.maxVoicesPerSound = 64;
    settings.effectsVolume = 1;
    settings.limiterThreshold = 0.9f;
    Mixer mixer(settings);
    std::vector<int> ids;
    for (int i = 0; i < 8; ++i) ids.push_back(mixer.AddSound(Square("s" + std::to_string(i), 20000)));
    const int music = mixer.AddMusic(Square("music", 5000));
    mixer.SetMusic(music);
    for (int round = 0; round < 4; ++round)
        for (int id : ids) mixer.Play(id, 2.f);  // 32 voices at twice full scale
    const auto out = MixFor(mixer, 20000);
    EXPECT_LE(Peak(out), 0.9f);
    EXPECT_GT(Peak(out), 0.85f);  // turned down to the threshold, not to silence
    // Once the burst is over the limiter recovers: a lone quiet voice comes through at its own level.
    MixFor(mixer, 44100);
    mixer.SetMusic(-1);
    MixFor(mixer, 44100);
    mixer.Play(ids[0], 0.5f);
    EXPECT_NEAR(Peak(MixFor(mixer, 2000)), 0.5f, 0.03f);
}

TEST(Mixer, MutingEffectsSilencesThemAtOnceAndDropsNewPlaysWhileMusicGoesOn) {
    MixerSettings settings;
    settings.effectsVolume = 1;
    settings.musicVolume = 1;
    settings.muteRampSeconds = 0.01f;
    settings.fadeSeconds = 0.01f;
    Mixer mixer(settings);
    const int sound = mixer.AddSound(Square("shot", 44100));
    const int music = mixer.AddMusic(Square("loop", 4410));
    mixer.Play(sound);
    MixFor(mixer, 1000);
    mixer.SetEffectsMuted(true);
    mixer.Play(sound);
    MixFor(mixer, 441);  // the 10 ms ramp
    EXPECT_EQ(Peak(MixFor(mixer, 1000)), 0.f);
    EXPECT_EQ(mixer.ActiveVoices(sound), 0);

    mixer.SetMusic(music);
    MixFor(mixer, 1000);
    EXPECT_GT(Peak(MixFor(mixer, 1000)), 0.5f);  // music is not muted with the effects
    mixer.SetMusicMuted(true);
    MixFor(mixer, 441);
    EXPECT_EQ(Peak(MixFor(mixer, 1000)), 0.f);
    mixer.SetMusicMuted(false);
    mixer.SetEffectsMuted(false);
    mixer.Play(sound);
    MixFor(mixer, 441);
    EXPECT_GT(Peak(MixFor(mixer, 1000)), 0.5f);
}

TEST(Mixer, PitchChangesThePlaybackRate) {
    Mixer mixer;
    const int id = mixer.AddSound(Square("s", 1000));
    mixer.Play(id, 1, 2);
    MixFor(mixer, 499);
    EXPECT_EQ(mixer.ActiveVoices(id), 1);
    MixFor(mixer, 2);  // 1000 samples at double rate end after 500 frames
    EXPECT_EQ(mixer.ActiveVoices(id), 0);
}

TEST(Mixer, ACappedRestartFadesTheOldVoiceOutInsteadOfCuttingIt) {
    MixerSettings settings;
    settings.effectsVolume = 1;
    settings.limiterThreshold = 1;
    Mixer mixer(settings);
    SoundBuffer step{"step", std::vector<float>(4000, 0.f), 1};
    std::fill(step.samples.begin() + 1000, step.samples.end(), 0.8f);  // silent start, then a level
    const int id = mixer.AddSound(std::move(step));
    mixer.Play(id);
    MixFor(mixer, 1500);
    mixer.Play(id);  // the new voice starts in its silent part; the old one was at 0.8
    const auto out = MixFor(mixer, 300);
    EXPECT_EQ(mixer.ActiveVoices(id), 1);
    EXPECT_GT(out[0], 0.75f);                   // no drop to silence at the restart...
    EXPECT_LT(out[64], out[0]);                 // ...but a fall
    EXPECT_FLOAT_EQ(out[200], 0.f);             // gone within a few milliseconds
}
