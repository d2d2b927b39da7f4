#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/core/event.h"

namespace engine {
class World;
}

namespace engine::audio {

class SdlAudioOutput;

/// Sound effects and music. Sounds ("data/audio/sounds.json") and music tracks ("data/audio/music.json")
/// are synthesised from their descriptions when the output starts; the mixer's tuning is in
/// "data/audio/mixer.json". Until Start (and in headless runs, which never start it) the output is null:
/// nothing is rendered or opened and Play does nothing, but an unknown sound name is still an error
/// line, once per name. Effects are muted while PlayerPreferences::soundOn is off and music while
/// musicOn is off, read at start, on every Changed and at each play. Main thread, except the mixing, which
/// runs on SDL's audio thread under the service's lock. One per world: World::Service<AudioService>().
class AudioService {
public:
    static constexpr const char* kSoundsFile = "data/audio/sounds.json";
    static constexpr const char* kMusicFile = "data/audio/music.json";
    static constexpr const char* kMixerFile = "data/audio/mixer.json";

    enum class Output {
        Null,     ///< nothing opened, nothing rendered
        Device,   ///< an SDL audio device
        Offline,  ///< rendered and mixed only when Render is called (tests, tools)
    };

    explicit AudioService(World& world);
    ~AudioService();
    AudioService(const AudioService&) = delete;
    AudioService& operator=(const AudioService&) = delete;

    /// Renders the sounds and starts `output` (once; later calls answer as the first did). Device opens
    /// the driver SDL_AUDIODRIVER names, else SDL's default; with `lockstep` the samples of each frame's
    /// unscaled time are mixed after the frame and handed over in order (a run on the simulated clock).
    /// A device that cannot open is an information line naming the driver and SDL's answer, and the
    /// game goes on silently (answers false).
    bool Start(Output output, bool lockstep = false);
    Output CurrentOutput() const { return _output; }

    /// Plays a sound by name at `volume` (gain, 1 = as described) and `pitch` (playback rate
    /// [Limits: 0.1..4]). Nothing in a null output; an unknown name is one error line per name.
    void Play(const std::string& soundName, float volume = 1, float pitch = 1);
    /// Cross-fades to the music track of that name; "" fades the music out. An unknown name is one
    /// error line per name, and the music goes on as it was.
    void PlayMusic(const std::string& trackName);
    /// The track asked for last ("" when none).
    const std::string& CurrentMusic() const { return _currentMusic; }
    bool HasSound(const std::string& soundName);
    bool HasMusic(const std::string& trackName);

    /// Holds the device while the app is away (the window lost the focus, a phone app in the
    /// background): nothing is heard, and the voices and music wait where they are.
    void SetPaused(bool paused);
    /// Offline: mixes `frames` mono samples (-1..1) into `out`.
    void Render(float* out, int frames);
    /// Voices of that sound playing now (0 in a null output).
    int ActiveVoices(const std::string& soundName) const;
    /// Plays asked for since start, by sound name (also counted in a null output).
    const std::map<std::string, int>& PlayCounts() const { return _playCounts; }

    /// Reads the description files (once; Start and Play do it when needed), each fault an error line
    /// naming the file and the JSON path.
    void LoadDescriptions();

private:
    void RenderAll();
    void ApplyPreferences();
    void ApplyPreferencesLocked();
    void PushFrameSamples();
    void ReportUnknown(const std::string& kind, const std::string& name);

    World& _world;
    struct Descriptions;
    std::unique_ptr<Descriptions> _descriptions;
    MixerSettings _settings;
    mutable std::mutex _lock;  // guards _mixer against the audio thread
    std::unique_ptr<Mixer> _mixer;
    std::unique_ptr<SdlAudioOutput> _device;
    std::map<std::string, int> _soundIds;
    std::map<std::string, int> _musicIds;
    std::map<std::string, int> _playCounts;
    std::set<std::string> _reported;
    std::string _currentMusic;
    Output _output = Output::Null;
    bool _started = false;
    bool _lockstep = false;
    std::int64_t _samplesPushed = 0;
    std::vector<float> _scratch;
    Connection _preferencesChanged;
    Connection _framePushed;
};

}  // namespace engine::audio
