#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace engine::audio {

Mixer::Mixer(const MixerSettings& settings) : _settings(settings) {
    const double rate = std::max(1, _settings.sampleRate);
    _limiterRelease = static_cast<float>(1 - std::exp(-1.0 / (std::max(0.001f, _settings.limiterReleaseSeconds) * rate)));
    _fadeStep = static_cast<float>(1.0 / (std::max(0.001f, _settings.fadeSeconds) * rate));
    _muteStep = static_cast<float>(1.0 / (std::max(0.0005f, _settings.muteRampSeconds) * rate));
    _voices.reserve(std::max(1, _settings.maxVoices));
    _fading.reserve(std::max(1, _settings.maxVoices));
}

int Mixer::AddSound(SoundBuffer sound) {
    _sounds.push_back(std::move(sound));
    return static_cast<int>(_sounds.size()) - 1;
}

int Mixer::AddMusic(SoundBuffer music) {
    _tracks.push_back(std::move(music));
    return static_cast<int>(_tracks.size()) - 1;
}

void Mixer::Play(int id, float volume, float pitch) {
    if (_effectsMuted || id < 0 || id >= static_cast<int>(_sounds.size()) || _sounds[id].samples.empty()) return;
    Voice voice{id, 0, std::max(0.f, volume), std::clamp(pitch, 0.1f, 4.f), ++_playCount};
    const int cap = _sounds[id].maxVoices > 0 ? _sounds[id].maxVoices : _settings.maxVoicesPerSound;
    Voice* oldestOfSound = nullptr;
    int playing = 0;
    for (auto& v : _voices) {
        if (v.sound != id) continue;
        ++playing;
        if (!oldestOfSound || v.started < oldestOfSound->started) oldestOfSound = &v;
    }
    if (playing >= std::max(1, cap)) {
        Replace(*oldestOfSound, voice);
        return;
    }
    if (static_cast<int>(_voices.size()) >= std::max(1, _settings.maxVoices)) {
        auto oldest = std::min_element(_voices.begin(), _voices.end(),
                                       [](const Voice& a, const Voice& b) { return a.started < b.started; });
        Replace(*oldest, voice);
        return;
    }
    _voices.push_back(voice);
}

void Mixer::Replace(Voice& slot, const Voice& voice) {
    if (_fading.size() < _fading.capacity()) {
        _fading.push_back(slot);
        _fading.back().fade = slot.volume / kFadeSamples;
    }
    slot = voice;
}

void Mixer::SetMusic(int id) {
    if (id >= static_cast<int>(_tracks.size())) id = -1;
    if (id == _music) return;
    _music = id;
    // The voice fading in takes the quieter slot; the other fades out.
    MusicVoice& in = _musicVoices[0].gain <= _musicVoices[1].gain ? _musicVoices[0] : _musicVoices[1];
    MusicVoice& out = &in == &_musicVoices[0] ? _musicVoices[1] : _musicVoices[0];
    out.target = 0;
    if (id < 0) {
        in.target = 0;
        return;
    }
    if (in.track != id) in = MusicVoice{id, 0, 0, 1};
    in.target = 1;
}

int Mixer::ActiveVoices(int id) const {
    return static_cast<int>(std::count_if(_voices.begin(), _voices.end(), [id](const Voice& v) { return v.sound == id; }));
}

int Mixer::ActiveVoices() const { return static_cast<int>(_voices.size()); }

float Mixer::NextMusicSample(MusicVoice& m) {
    if (m.track < 0) return 0;
    if (m.gain < m.target) m.gain = std::min(m.target, m.gain + _fadeStep);
    else if (m.gain > m.target) m.gain = std::max(m.target, m.gain - _fadeStep);
    if (m.gain <= 0 && m.target <= 0) return 0;
    const auto& samples = _tracks[m.track].samples;
    if (samples.empty()) return 0;
    const auto i = static_cast<std::size_t>(m.position);
    m.position = i + 1 < samples.size() ? i + 1 : 0;
    return samples[i] * m.gain;
}

float Mixer::Limit(float x) {
    // A peak limiter with an instant attack: the gain drops at once to keep the sample at the threshold
    // and recovers slowly, so a burst is turned down rather than clipped.
    const float threshold = std::clamp(_settings.limiterThreshold, 0.01f, 1.f);
    const float level = std::abs(x) * _limiterGain;
    if (level > threshold) _limiterGain = threshold / std::abs(x);
    else _limiterGain += (1 - _limiterGain) * _limiterRelease;
    return std::clamp(x * _limiterGain, -threshold, threshold);
}

void Mixer::Mix(float* out, int frames) {
    const float effectsTarget = _effectsMuted ? 0.f : 1.f, musicTarget = _musicMuted ? 0.f : 1.f;
    // A lambda rather than a member, so that it is inlined in the loop (members of a shared library
    // can be interposed, which keeps the compiler from inlining them).
    auto nextSample = [this](Voice& v) {
        const auto& samples = _sounds[v.sound].samples;
        const auto i = static_cast<std::size_t>(v.position);
        if (i >= samples.size()) return 0.f;
        const float frac = static_cast<float>(v.position - static_cast<double>(i));
        const float next = i + 1 < samples.size() ? samples[i + 1] : 0.f;
        v.position += v.pitch;
        return (samples[i] + (next - samples[i]) * frac) * v.volume;
    };
    for (int f = 0; f < frames; ++f) {
        _effectsGain += std::clamp(effectsTarget - _effectsGain, -_muteStep, _muteStep);
        _musicGain += std::clamp(musicTarget - _musicGain, -_muteStep, _muteStep);
        float effects = 0;
        for (auto& v : _voices) effects += nextSample(v);
        for (auto& v : _fading) {
            effects += nextSample(v);
            v.volume = std::max(0.f, v.volume - v.fade);
        }
        const float music = NextMusicSample(_musicVoices[0]) + NextMusicSample(_musicVoices[1]);
        const float sum = effects * _settings.effectsVolume * _effectsGain + music * _settings.musicVolume * _musicGain;
        out[f] = Limit(sum);
    }
    // Finished voices leave after the block; the order of the rest does not matter.
    std::erase_if(_voices, [this](const Voice& v) { return v.position >= _sounds[v.sound].samples.size(); });
    std::erase_if(_fading, [this](const Voice& v) { return v.volume <= 0 || v.position >= _sounds[v.sound].samples.size(); });
    if (_effectsMuted && _effectsGain <= 0) {
        _voices.clear();
        _fading.clear();
    }
}

}  // namespace engine::audio
