#include "engine/audio/audio_service.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/assets/asset_database.h"
#include "engine/audio/music_track.h"
#include "engine/audio/sdl_audio_output.h"
#include "engine/audio/sound_description.h"
#include "engine/audio/synthesizer.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/services/player_preferences.h"

namespace engine::audio {

struct AudioService::Descriptions {
    std::vector<SoundDescription> sounds;
    std::vector<MusicTrack> tracks;
};

namespace {

/// The members of `file`'s object `key` (sounds or tracks by name); empty after an error line.
const nlohmann::json* Section(const nlohmann::json* j, const std::string& file, const char* key) {
    if (!j) return nullptr;  // missing or broken: the asset database said so
    auto it = j->find(key);
    if (it == j->end() || !it->is_object()) {
        Log::Error(fmt::format("{}: /{}: expected an object of descriptions by name; no {} load", file, key, key));
        return nullptr;
    }
    return &*it;
}

void ReadNumber(const nlohmann::json& j, const char* key, double min, double max, auto& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (it->is_number() && it->get<double>() >= min && it->get<double>() <= max) {
        out = static_cast<std::remove_reference_t<decltype(out)>>(it->get<double>());
        return;
    }
    Log::Error(fmt::format("{}: /{}: {} is not a number from {} to {}; using {}", AudioService::kMixerFile, key,
                           it->dump(), min, max, out));
}

MixerSettings ReadMixerSettings(const nlohmann::json* j) {
    MixerSettings s;
    if (!j || !j->is_object()) return s;
    ReadNumber(*j, "sampleRate", 8000, 96000, s.sampleRate);
    ReadNumber(*j, "maxVoices", 1, 256, s.maxVoices);
    ReadNumber(*j, "maxVoicesPerSound", 1, 64, s.maxVoicesPerSound);
    ReadNumber(*j, "effectsVolume", 0, 4, s.effectsVolume);
    ReadNumber(*j, "musicVolume", 0, 4, s.musicVolume);
    ReadNumber(*j, "limiterThreshold", 0.05, 1, s.limiterThreshold);
    ReadNumber(*j, "limiterReleaseSeconds", 0.001, 5, s.limiterReleaseSeconds);
    ReadNumber(*j, "fadeSeconds", 0.001, 10, s.fadeSeconds);
    ReadNumber(*j, "muteRampSeconds", 0.0005, 1, s.muteRampSeconds);
    return s;
}

}  // namespace

AudioService::AudioService(World& world) : _world(world) {
    // Made first, so that it outlives this service (services go newest first).
    auto& preferences = world.Service<services::PlayerPreferences>();
    _preferencesChanged = preferences.Changed.Connect([this] { ApplyPreferences(); });
}

AudioService::~AudioService() {
    _preferencesChanged.Disconnect();
    _framePushed.Disconnect();
    // The device thread mixes through this service: it stops before the mixer goes.
    _device.reset();
}

void AudioService::LoadDescriptions() {
    if (_descriptions) return;
    _descriptions = std::make_unique<Descriptions>();
    auto& assets = _world.Service<AssetDatabase>();
    auto mixer = assets.Json(kMixerFile);
    _settings = ReadMixerSettings(mixer.get());
    auto soundsFile = assets.Json(kSoundsFile);
    if (auto* sounds = Section(soundsFile.get(), kSoundsFile, "sounds"))
        for (auto it = sounds->begin(); it != sounds->end(); ++it)
            if (auto sound = ParseSoundDescription(it.value(), it.key(), kSoundsFile, "/sounds/" + it.key()))
                _descriptions->sounds.push_back(std::move(*sound));
    auto musicFile = assets.Json(kMusicFile);
    if (auto* tracks = Section(musicFile.get(), kMusicFile, "tracks"))
        for (auto it = tracks->begin(); it != tracks->end(); ++it)
            if (auto track = ParseMusicTrack(it.value(), it.key(), kMusicFile, "/tracks/" + it.key()))
                _descriptions->tracks.push_back(std::move(*track));
}

bool AudioService::HasSound(const std::string& soundName) {
    LoadDescriptions();
    return std::any_of(_descriptions->sounds.begin(), _descriptions->sounds.end(),
                       [&](const SoundDescription& s) { return s.name == soundName; });
}

bool AudioService::HasMusic(const std::string& trackName) {
    LoadDescriptions();
    return std::any_of(_descriptions->tracks.begin(), _descriptions->tracks.end(),
                       [&](const MusicTrack& t) { return t.name == trackName; });
}

void AudioService::RenderAll() {
    auto mixer = std::make_unique<Mixer>(_settings);
    for (const auto& sound : _descriptions->sounds) {
        SoundBuffer buffer{sound.name, RenderSound(sound, _settings.sampleRate), sound.maxVoices};
        _soundIds[sound.name] = mixer->AddSound(std::move(buffer));
    }
    for (const auto& track : _descriptions->tracks)
        _musicIds[track.name] = mixer->AddMusic({track.name, RenderMusic(track, _settings.sampleRate), 0});
    std::lock_guard lock(_lock);
    _mixer = std::move(mixer);
}

bool AudioService::Start(Output output, bool lockstep) {
    if (_started) return _output == output;
    _started = true;
    if (output == Output::Null) return true;
    LoadDescriptions();
    RenderAll();
    ApplyPreferences();
    if (!_currentMusic.empty() && _musicIds.count(_currentMusic)) _mixer->SetMusic(_musicIds[_currentMusic]);
    if (output == Output::Device) {
        auto device = std::make_unique<SdlAudioOutput>();
        std::string error;
        auto mix = [this](float* out, int frames) {
            std::lock_guard lock(_lock);
            _mixer->Mix(out, frames);
        };
        if (!device->Open(_settings.sampleRate, lockstep, mix, error)) {
            const char* asked = std::getenv("SDL_AUDIODRIVER");
            Log::Info(fmt::format("No audio device (driver '{}'): {}; the game plays without sound",
                                  asked && *asked ? asked : "default", error));
            std::lock_guard lock(_lock);
            _mixer.reset();
            return false;
        }
        Log::Info(fmt::format("Audio: the '{}' driver at {} Hz, mono{}", device->Driver(), _settings.sampleRate,
                              lockstep ? ", in step with the frames" : ""));
        _device = std::move(device);
        _lockstep = lockstep;
        if (_lockstep) {
            _samplesPushed = static_cast<std::int64_t>(_world.GetTime().RealTime() * _settings.sampleRate);
            _framePushed = _world.RenderPhase.Connect([this] { PushFrameSamples(); });
        }
    }
    _output = output;
    return true;
}

void AudioService::PushFrameSamples() {
    const auto due = static_cast<std::int64_t>(_world.GetTime().RealTime() * _settings.sampleRate);
    const auto frames = static_cast<int>(std::clamp<std::int64_t>(due - _samplesPushed, 0, _settings.sampleRate));
    _samplesPushed = due;
    if (frames == 0) return;
    _scratch.resize(frames);
    {
        std::lock_guard lock(_lock);
        _mixer->Mix(_scratch.data(), frames);
    }
    _device->Push(_scratch.data(), frames);
}

void AudioService::ApplyPreferences() {
    std::lock_guard lock(_lock);
    ApplyPreferencesLocked();
}

void AudioService::ApplyPreferencesLocked() {
    if (!_mixer) return;
    const auto& preferences = _world.Service<services::PlayerPreferences>();
    _mixer->SetEffectsMuted(!preferences.soundOn);
    _mixer->SetMusicMuted(!preferences.musicOn);
}

void AudioService::ReportUnknown(const std::string& kind, const std::string& name) {
    if (!_reported.insert(kind + "/" + name).second) return;
    Log::Error(fmt::format("No {} named '{}' in {}; it is not played", kind, name,
                           kind == "sound" ? kSoundsFile : kMusicFile));
}

void AudioService::Play(const std::string& soundName, float volume, float pitch) {
    if (!HasSound(soundName)) return ReportUnknown("sound", soundName);
    ++_playCounts[soundName];
    std::lock_guard lock(_lock);
    // Values set without a Changed (read from the store at start-up) are honoured all the same.
    ApplyPreferencesLocked();
    if (_mixer) _mixer->Play(_soundIds[soundName], volume, pitch);
}

void AudioService::PlayMusic(const std::string& trackName) {
    if (!trackName.empty() && !HasMusic(trackName)) return ReportUnknown("music", trackName);
    _currentMusic = trackName;
    std::lock_guard lock(_lock);
    ApplyPreferencesLocked();
    if (_mixer) _mixer->SetMusic(trackName.empty() ? -1 : _musicIds[trackName]);
}

void AudioService::SetPaused(bool paused) {
    if (_device) _device->SetPaused(paused);
}

void AudioService::Render(float* out, int frames) {
    std::lock_guard lock(_lock);
    if (_output == Output::Offline && _mixer)
        _mixer->Mix(out, frames);
    else
        std::fill(out, out + frames, 0.f);
}

int AudioService::ActiveVoices(const std::string& soundName) const {
    std::lock_guard lock(_lock);
    auto it = _soundIds.find(soundName);
    return _mixer && it != _soundIds.end() ? _mixer->ActiveVoices(it->second) : 0;
}

}  // namespace engine::audio
