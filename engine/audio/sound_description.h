#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine::audio {

/// Shape of one oscillator.
enum class Waveform { Sine, Square, Triangle, Saw, Noise };

/// One voice of a synthesised sound: an oscillator (or noise) with a pitch sweep, an ADSR envelope
/// and two one-pole filters. Times in seconds, frequencies in Hz, levels 0..1.
struct SynthLayer {
    Waveform wave = Waveform::Sine;
    float freq = 440;       ///< start frequency (noise: the rate new random values are drawn at)
    float freqEnd = -1;     ///< frequency at the end of the layer; < 0: no sweep
    bool expSweep = true;   ///< sweep evenly in pitch (true) or in Hz
    float duty = 0.5f;      ///< square only: share of the period that is high [Limits: 0.05..0.95]
    float volume = 1;
    float delay = 0;        ///< silence before the layer starts
    float duration = -1;    ///< gate time before the release; < 0: the sound's duration
    float attack = 0.002f;
    float decay = 0.05f;
    float sustain = 0.7f;   ///< level held after the decay until the gate ends
    float release = 0.05f;
    float vibratoRate = 0;  ///< Hz
    float vibratoDepth = 0; ///< semitones
    float lowpass = 0;      ///< cutoff Hz; 0: off
    float lowpassEnd = -1;  ///< cutoff at the end; < 0: fixed
    float highpass = 0;     ///< cutoff Hz; 0: off
    float drive = 0;        ///< soft saturation amount; 0: clean
};

/// A sound effect or instrument described as data: layers mixed together, rendered once into a buffer.
struct SoundDescription {
    std::string name;
    float duration = 0.1f;  ///< default gate time of the layers, seconds
    float volume = 1;       ///< gain of the rendered buffer
    int maxVoices = 0;      ///< simultaneous plays allowed; 0: the mixer's default
    std::vector<SynthLayer> layers;
};

/// Reads one sound description. On a fault answers nothing after one error line
/// "<file>: <jsonPath>: <what is wrong>; the sound is skipped", so that the file and the sound are named.
std::optional<SoundDescription> ParseSoundDescription(const nlohmann::json& j, const std::string& name,
                                                      const std::string& file, const std::string& jsonPath);

}  // namespace engine::audio
