#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::audio {

/// Tuning of the mixer (assets/data/audio/mixer.json).
struct MixerSettings {
    int sampleRate = 44100;     ///< Hz [Limits: 8000..96000]
    int maxVoices = 32;         ///< effect voices playing at once over all sounds [Limits: >= 1]
    int maxVoicesPerSound = 4;  ///< simultaneous plays of one sound unless its description says [Limits: >= 1]
    float effectsVolume = 0.8f;
    float musicVolume = 0.35f;
    /// The limiter holds the summed output at or below this level (full scale = 1) [Limits: 0..1].
    float limiterThreshold = 0.9f;
    float limiterReleaseSeconds = 0.15f;  ///< time the limiter's gain takes to recover
    float fadeSeconds = 0.6f;             ///< music cross-fade when the track changes
    float muteRampSeconds = 0.01f;        ///< muting and unmuting ramp, short so it is heard at once
};

/// One rendered sound: mono samples at the mixer's rate.
struct SoundBuffer {
    std::string name;
    std::vector<float> samples;
    int maxVoices = 0;  ///< 0: MixerSettings::maxVoicesPerSound
};

/// Mixes effect voices and one looping music track (cross-faded when it changes) into mono samples.
/// A sound already playing its cap of simultaneous voices restarts its oldest voice instead of adding
/// one, and past the total limit the oldest voice of all gives way (a replaced voice fades out in a few
/// milliseconds), so a crowd of hits stays a few voices. The sum goes through a peak limiter: no output sample ever exceeds the threshold. Not
/// thread-safe: its owner serialises calls (the audio service holds a lock around them).
class Mixer {
public:
    explicit Mixer(const MixerSettings& settings = {});

    const MixerSettings& Settings() const { return _settings; }
    /// Adds a sound; answers its id (index) for Play.
    int AddSound(SoundBuffer sound);
    /// Adds a looping music track; answers its id for SetMusic.
    int AddMusic(SoundBuffer music);
    /// Starts a play of sound `id` at `volume` (gain) and `pitch` (playback rate, 1 = as rendered,
    /// [Limits: 0.1..4]). Ignored while effects are muted or for an unknown id.
    void Play(int id, float volume = 1, float pitch = 1);
    /// Cross-fades to music `id`; -1 fades the music out. The same track again changes nothing.
    void SetMusic(int id);
    int Music() const { return _music; }
    void SetEffectsMuted(bool muted) { _effectsMuted = muted; }
    void SetMusicMuted(bool muted) { _musicMuted = muted; }
    /// Voices of sound `id` playing now.
    int ActiveVoices(int id) const;
    int ActiveVoices() const;
    /// Writes `frames` mono samples in -threshold..threshold to `out`.
    void Mix(float* out, int frames);

private:
    struct Voice {
        int sound = -1;
        double position = 0;
        float volume = 1;
        float pitch = 1;
        std::uint64_t started = 0;
        float fade = 0;  ///< volume lost per sample once replaced
    };
    struct MusicVoice {
        int track = -1;
        double position = 0;
        float gain = 0;  ///< current fade level 0..1
        float target = 0;
    };
    /// Restarts `slot` as `voice`; what it played fades out over a few milliseconds instead of
    /// stopping dead, which would click.
    void Replace(Voice& slot, const Voice& voice);
    float NextMusicSample(MusicVoice& m);
    float Limit(float x);

    MixerSettings _settings;
    std::vector<SoundBuffer> _sounds;
    std::vector<SoundBuffer> _tracks;
    std::vector<Voice> _voices;
    static constexpr int kFadeSamples = 128;
    std::vector<Voice> _fading;  ///< replaced voices on their way out (volume falls to 0)
    MusicVoice _musicVoices[2];
    int _music = -1;
    std::uint64_t _playCount = 0;
    bool _effectsMuted = false;
    bool _musicMuted = false;
    float _effectsGain = 1;
    float _musicGain = 1;
    float _limiterGain = 1;
    float _limiterRelease = 0;
    float _fadeStep = 0;
    float _muteStep = 0;
};

}  // namespace engine::audio
