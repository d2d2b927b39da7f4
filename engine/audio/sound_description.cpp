/*
 * Turns the JSON of one sound into a SoundDescription, or logs the first fault and answers
 * nothing. One Reader goes through the whole parse and carries the verdict: a failed check clears
 * its ok flag, which ParseSoundDescription tests at the end. Values are written straight over the
 * defaults of the structs, so a key left out keeps its default.
 */
#include "engine/audio/sound_description.h"

#include <map>

#include <fmt/format.h>

#include "engine/core/log.h"

namespace engine::audio {

namespace {

// Holds references to the caller's strings, so it must not outlive the ParseSoundDescription call
// that makes it. Once ok is false it stays false.
struct Reader {
    const std::string& file;
    const std::string& name;
    bool ok = true;

    void Fail(const std::string& path, const std::string& what) {
        // Only the first fault is logged; later ones, such as a second unknown key, find ok
        // already false and stay quiet.
        if (ok) Log::Error(fmt::format("{}: {}: {}; the sound '{}' is skipped", file, path, what, name));
        ok = false;
    }
    /// A number in [min, max] under `key`, when present.
    void Number(const nlohmann::json& j, const char* key, const std::string& path, float& out, float min, float max) {
        auto it = j.find(key);
        if (it == j.end()) return;
        if (!it->is_number()) return Fail(path + "/" + key, "expected a number");
        const double v = it->get<double>();
        if (v < min || v > max) return Fail(path + "/" + key, fmt::format("{} is outside {}..{}", v, min, max));
        out = static_cast<float>(v);
    }
    // Makes a misspelt key such as "atack" a fault instead of quietly leaving the default in
    // force. A new setting has to be added to the caller's list as well as read.
    void Keys(const nlohmann::json& j, const std::string& path, std::initializer_list<const char*> known) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool found = false;
            for (const char* k : known) found = found || it.key() == k;
            if (!found) Fail(path + "/" + it.key(), "unknown key");
        }
    }
};

const std::map<std::string, Waveform>& Waveforms() {
    static const std::map<std::string, Waveform> kShapes = {{"sine", Waveform::Sine},
                                                            {"square", Waveform::Square},
                                                            {"triangle", Waveform::Triangle},
                                                            {"saw", Waveform::Saw},
                                                            {"noise", Waveform::Noise}};
    return kShapes;
}

void ReadLayer(Reader& r, const nlohmann::json& j, const std::string& path, SynthLayer& layer) {
    if (!j.is_object()) return r.Fail(path, "expected an object");
    r.Keys(j, path, {"wave", "freq", "freqEnd", "sweep", "duty", "volume", "delay", "duration", "attack", "decay",
                     "sustain", "release", "vibratoRate", "vibratoDepth", "lowpass", "lowpassEnd", "highpass",
                     "drive"});
    if (auto it = j.find("wave"); it != j.end()) {
        // A value that is not a string ends up like an unknown name, at the end of the map, and
        // dump() can print either one in the message.
        const auto shape = it->is_string() ? Waveforms().find(it->get<std::string>()) : Waveforms().end();
        if (shape == Waveforms().end())
            return r.Fail(path + "/wave", fmt::format("unknown shape {} (sine, square, triangle, saw or noise)",
                                                      it->dump()));
        layer.wave = shape->second;
    }
    if (auto it = j.find("sweep"); it != j.end()) {
        if (*it != "exp" && *it != "linear") return r.Fail(path + "/sweep", "expected \"exp\" or \"linear\"");
        layer.expSweep = *it == "exp";
    }
    constexpr float kTime = 30, kHz = 22000;
    // The lower bound keeps the start frequency above zero, because the sweep in RenderLayer
    // divides by it. The -1 that means no sweep can only come from leaving freqEnd out.
    r.Number(j, "freq", path, layer.freq, 1, kHz);
    r.Number(j, "freqEnd", path, layer.freqEnd, 1, kHz);
    r.Number(j, "duty", path, layer.duty, 0.05f, 0.95f);
    r.Number(j, "volume", path, layer.volume, 0, 4);
    r.Number(j, "delay", path, layer.delay, 0, kTime);
    // An explicit 0 is a gate of no length, not a request for the default: the caller's gate or
    // the sound's duration applies only when the key is absent and -1 remains.
    r.Number(j, "duration", path, layer.duration, 0, kTime);
    r.Number(j, "attack", path, layer.attack, 0, kTime);
    r.Number(j, "decay", path, layer.decay, 0, kTime);
    r.Number(j, "sustain", path, layer.sustain, 0, 1);
    r.Number(j, "release", path, layer.release, 0, kTime);
    r.Number(j, "vibratoRate", path, layer.vibratoRate, 0, 100);
    r.Number(j, "vibratoDepth", path, layer.vibratoDepth, 0, 24);
    r.Number(j, "lowpass", path, layer.lowpass, 0, kHz);
    r.Number(j, "lowpassEnd", path, layer.lowpassEnd, 1, kHz);
    r.Number(j, "highpass", path, layer.highpass, 0, kHz);
    r.Number(j, "drive", path, layer.drive, 0, 20);
}

}  // namespace

std::optional<SoundDescription> ParseSoundDescription(const nlohmann::json& j, const std::string& name,
                                                      const std::string& file, const std::string& jsonPath) {
    Reader r{file, name};
    SoundDescription sound;
    sound.name = name;
    if (!j.is_object()) {
        r.Fail(jsonPath, "expected an object");
        return std::nullopt;
    }
    r.Keys(j, jsonPath, {"duration", "volume", "maxVoices", "layers"});
    r.Number(j, "duration", jsonPath, sound.duration, 0, 30);
    r.Number(j, "volume", jsonPath, sound.volume, 0, 4);
    float maxVoices = 0;
    r.Number(j, "maxVoices", jsonPath, maxVoices, 0, 64);
    // Read as a float and cut to a whole number, so 2.7 gives 2.
    sound.maxVoices = static_cast<int>(maxVoices);
    auto layers = j.find("layers");
    if (layers == j.end() || !layers->is_array() || layers->empty()) {
        r.Fail(jsonPath + "/layers", "expected a list of at least one layer");
    } else {
        // Stops at the first faulty layer, and reads none at all when a key of the sound itself
        // has already failed.
        for (std::size_t i = 0; i < layers->size() && r.ok; ++i) {
            SynthLayer layer;
            ReadLayer(r, (*layers)[i], fmt::format("{}/layers/{}", jsonPath, i), layer);
            sound.layers.push_back(layer);
        }
    }
    if (!r.ok) return std::nullopt;
    return sound;
}

}  // namespace engine::audio
