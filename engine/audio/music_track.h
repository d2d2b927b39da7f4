#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/sound_description.h"

namespace engine::audio {

/// A looping piece of music described as a step pattern: instruments are sound descriptions (tonal
/// ones described at A4 = 440 Hz, so a note plays them at its own pitch), and each part plays one
/// instrument through a row of steps. A step is a note ("C2", "F#3", "Bb4"), "x" (the instrument at its
/// own pitch, for drums), "-" (hold the note before one step longer) or "." (rest). A part shorter
/// than the longest repeats.
struct MusicTrack {
    struct Part {
        std::string instrument;
        float volume = 1;
        std::vector<std::string> steps;
    };
    std::string name;
    float tempo = 120;       ///< beats per minute
    int stepsPerBeat = 4;
    float volume = 1;
    std::map<std::string, SoundDescription> instruments;
    std::vector<Part> parts;

    /// Seconds of one step.
    double StepSeconds() const { return 60.0 / tempo / stepsPerBeat; }
    std::size_t StepCount() const;
};

/// Reads one track. On a fault answers nothing after one error line
/// "<file>: <jsonPath>: <what is wrong>; the music '<name>' is skipped".
std::optional<MusicTrack> ParseMusicTrack(const nlohmann::json& j, const std::string& name, const std::string& file,
                                          const std::string& jsonPath);

/// Frequency in Hz of a note name ("A4" = 440, "C#3", "Eb2"); negative when it is not one.
double NoteFrequency(const std::string& note);

/// Renders the whole loop, mono at `sampleRate`; notes that ring past the end wrap round to the start,
/// so the loop joins without a click.
std::vector<float> RenderMusic(const MusicTrack& track, int sampleRate);

}  // namespace engine::audio
