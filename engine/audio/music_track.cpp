/*
 * Turns a JSON step pattern into a finished loop of mono samples. ParseMusicTrack checks
 * instruments, parts and step tokens before it answers a track, and RenderMusic relies on that,
 * since it looks up instruments and walks the rows without checks of its own. NoteFrequency serves
 * both: while parsing, a negative answer marks a bad token; while rendering, its answer becomes a
 * pitch ratio to 440 Hz.
 */
#include "engine/audio/music_track.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <fmt/format.h>

#include "engine/audio/synthesizer.h"
#include "engine/core/log.h"

namespace engine::audio {

// The longest part sets the loop: parts of 16 and 4 steps give 16. Without parts the answer is 0,
// and RenderMusic returns an empty loop.
std::size_t MusicTrack::StepCount() const {
    std::size_t n = 0;
    for (const auto& p : parts) n = std::max(n, p.steps.size());
    return n;
}

// Counts semitones from the C of the octave, then shifts them so that A4 is 0: C4 gives 0 + 0 - 9
// = -9, about 261.6 Hz. Only capital letters name a note, and a flat is a small b.
double NoteFrequency(const std::string& note) {
    static const int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    if (note.size() < 2 || note[0] < 'A' || note[0] > 'G') return -1;
    int semitone = kSemitone[note[0] - 'A'];
    std::size_t i = 1;
    if (note[i] == '#') semitone += 1, ++i;
    else if (note[i] == 'b') semitone -= 1, ++i;
    // Exactly one octave digit must remain. The length is tested first, so a bare "C#" fails
    // before its absent digit is looked at.
    if (i + 1 != note.size() || note[i] < '0' || note[i] > '8') return -1;
    const int octave = note[i] - '0';
    const int fromA4 = (octave - 4) * 12 + semitone - 9;
    return 440.0 * std::pow(2.0, fromA4 / 12.0);
}

std::optional<MusicTrack> ParseMusicTrack(const nlohmann::json& j, const std::string& name, const std::string& file,
                                          const std::string& jsonPath) {
    auto fail = [&](const std::string& path, const std::string& what) {
        Log::Error(fmt::format("{}: {}: {}; the music '{}' is skipped", file, path, what, name));
        return std::nullopt;
    };
    if (!j.is_object()) return fail(jsonPath, "expected an object");
    MusicTrack track;
    track.name = name;
    // An absent key gives the default, while a wrong type or a value out of range gives nothing,
    // so the caller can tell the two apart.
    auto number = [&](const char* key, double min, double max, double def) -> std::optional<double> {
        auto it = j.find(key);
        if (it == j.end()) return def;
        if (!it->is_number() || it->get<double>() < min || it->get<double>() > max) return std::nullopt;
        return it->get<double>();
    };
    auto tempo = number("tempo", 20, 400, 120);
    if (!tempo) return fail(jsonPath + "/tempo", "expected beats per minute from 20 to 400");
    auto steps = number("stepsPerBeat", 1, 16, 4);
    if (!steps) return fail(jsonPath + "/stepsPerBeat", "expected a number from 1 to 16");
    auto volume = number("volume", 0, 4, 1);
    if (!volume) return fail(jsonPath + "/volume", "expected a number from 0 to 4");
    track.tempo = static_cast<float>(*tempo);
    // A fraction is dropped, so 4.5 becomes 4. The lower bound of 1 keeps StepSeconds from
    // dividing by zero.
    track.stepsPerBeat = static_cast<int>(*steps);
    track.volume = static_cast<float>(*volume);

    auto instruments = j.find("instruments");
    if (instruments == j.end() || !instruments->is_object())
        return fail(jsonPath + "/instruments", "expected an object of instruments by name");
    for (auto it = instruments->begin(); it != instruments->end(); ++it) {
        auto sound = ParseSoundDescription(it.value(), it.key(), file, jsonPath + "/instruments/" + it.key());
        if (!sound) return fail(jsonPath + "/instruments/" + it.key(), "the instrument does not load");
        track.instruments.emplace(it.key(), std::move(*sound));
    }
    auto parts = j.find("parts");
    if (parts == j.end() || !parts->is_array() || parts->empty())
        return fail(jsonPath + "/parts", "expected a list of at least one part");
    for (std::size_t i = 0; i < parts->size(); ++i) {
        const auto& p = (*parts)[i];
        const std::string path = fmt::format("{}/parts/{}", jsonPath, i);
        if (!p.is_object() || !p.contains("instrument") || !p["instrument"].is_string() || !p.contains("steps") ||
            !p["steps"].is_string())
            return fail(path, "expected \"instrument\" and \"steps\" texts");
        MusicTrack::Part part;
        part.instrument = p["instrument"].get<std::string>();
        // Needs the instruments read before the parts. RenderMusic fetches them with at(), which
        // throws for a name that is not in the map.
        if (!track.instruments.count(part.instrument))
            return fail(path + "/instrument", fmt::format("no instrument named '{}'", part.instrument));
        if (p.contains("volume")) {
            if (!p["volume"].is_number()) return fail(path + "/volume", "expected a number");
            part.volume = p["volume"].get<float>();
        }
        std::istringstream in(p["steps"].get<std::string>());
        for (std::string token; in >> token;) {
            if (token != "." && token != "-" && token != "x" && NoteFrequency(token) < 0)
                return fail(path + "/steps", fmt::format("'{}' is not a note, \"x\", \"-\" or \".\"", token));
            part.steps.push_back(token);
        }
        // RenderMusic takes step indices modulo this size, so an empty row must not get through.
        if (part.steps.empty()) return fail(path + "/steps", "no steps");
        track.parts.push_back(std::move(part));
    }
    return track;
}

std::vector<float> RenderMusic(const MusicTrack& track, int sampleRate) {
    const std::size_t stepCount = track.StepCount();
    const double stepSeconds = track.StepSeconds();
    const auto loopLength = static_cast<std::size_t>(stepCount * stepSeconds * sampleRate);
    std::vector<float> loop(loopLength, 0.f);
    if (loopLength == 0) return loop;
    std::map<std::string, std::vector<float>> rendered;  // the same note held as long sounds the same
    for (const auto& part : track.parts) {
        const SoundDescription& instrument = track.instruments.at(part.instrument);
        for (std::size_t step = 0; step < stepCount; ++step) {
            const std::string& token = part.steps[step % part.steps.size()];
            if (token == "." || token == "-") continue;
            // Counts the holds after a note, wrapping at the end of the row: in "- . C2 -" the C2
            // finds one at index 3 and another at index 0, so held becomes 3.
            std::size_t held = 1;
            while (held < stepCount && part.steps[(step + held) % part.steps.size()] == "-") ++held;
            const float pitch = token == "x" ? 1.f : static_cast<float>(NoteFrequency(token) / 440.0);
            // Volume is not part of the key because the gain is applied while mixing, so parts of
            // different volume share one rendered note.
            auto key = fmt::format("{}|{}|{}", part.instrument, token, held);
            auto it = rendered.find(key);
            if (it == rendered.end())
                it = rendered.emplace(key, RenderSound(instrument, sampleRate, pitch,
                                                       static_cast<float>(held * stepSeconds))).first;
            // Worked out from the step number each time, so that rounding does not add up. At
            // tempo 120, 4 steps per beat and 44100 Hz, step 3 starts at 0.375 * 44100 = 16537.5,
            // cut to 16537.
            const auto start = static_cast<std::size_t>(step * stepSeconds * sampleRate);
            const float gain = part.volume * track.volume;
            for (std::size_t i = 0; i < it->second.size(); ++i) loop[(start + i) % loopLength] += it->second[i] * gain;
        }
    }
    return loop;
}

}  // namespace engine::audio
