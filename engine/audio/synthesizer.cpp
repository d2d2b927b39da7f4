/*
 * Renders a SoundDescription into mono samples. RenderSound picks a gate time for each layer, has
 * RenderLayer add the layer to one shared buffer, and scales the sum by the sound's volume. Within
 * a layer a sample passes from oscillator through lowpass, highpass and drive to the envelope. The
 * noise seeds are fixed and no state outlasts a call, so equal input gives equal samples.
 */
#include "engine/audio/synthesizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::audio {

namespace {

constexpr double kTwoPi = 6.283185307179586;

/// Band-limited step correction for square and saw edges, so high notes do not alias into hiss.
double PolyBlep(double t, double dt) {
    // Just past the edge: the correction runs from -1 at the edge to 0 one sample later. A saw at
    // phase 0 thus gives -1 + 1 = 0, the middle of its jump.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1;
    }
    if (t > 1 - dt) {
        t = (t - 1) / dt;
        return t * t + t + t + 1;
    }
    return 0;
}

// The release starts from the level reached at the gate, so a note cut short in its attack does
// not jump: with attack 0.1 and gate 0.05 it falls from 0.5, and is at 0.125 halfway through the
// release.
double Envelope(const SynthLayer& l, double t, double gate) {
    auto level = [&](double u) {
        if (u < l.attack) return l.attack > 0 ? u / l.attack : 1.0;
        u -= l.attack;
        if (u < l.decay) return 1 - (1 - l.sustain) * (u / l.decay);
        return static_cast<double>(l.sustain);
    };
    if (t < gate) return level(t);
    if (l.release <= 0) return 0;
    const double x = std::min(1.0, (t - gate) / l.release);
    // A squared fall sounds like a natural decay and still reaches zero without a click.
    return level(gate) * (1 - x) * (1 - x);
}

struct OnePole {
    double y = 0;
    double Step(double x, double cutoff, int sampleRate) {
        const double a = 1 - std::exp(-kTwoPi * cutoff / sampleRate);
        y += a * (x - y);
        return y;
    }
};

void RenderLayer(const SynthLayer& l, double gate, float pitch, int sampleRate, std::uint32_t seed,
                 std::vector<float>& out) {
    const double length = gate + l.release;
    const auto start = static_cast<std::size_t>(l.delay * sampleRate);
    const auto count = static_cast<std::size_t>(length * sampleRate);
    if (out.size() < start + count) out.resize(start + count, 0.f);
    const double f0 = l.freq * pitch;
    const double f1 = (l.freqEnd > 0 ? l.freqEnd : l.freq) * pitch;
    const double nyquist = sampleRate * 0.45;
    const double drive = l.drive > 0 ? std::tanh(static_cast<double>(l.drive)) : 1;
    double phase = 0;
    std::uint32_t state = seed;
    double noise = 0;
    OnePole low, high;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        // Runs over gate and release together, so a sweep arrives only as the release ends.
        // Halfway from 440 to 880 Hz the frequency is about 622 with expSweep and 660 without.
        const double u = length > 0 ? t / length : 0;
        double f = l.expSweep ? f0 * std::pow(f1 / f0, u) : f0 + (f1 - f0) * u;
        if (l.vibratoDepth > 0) f *= std::pow(2.0, l.vibratoDepth * std::sin(kTwoPi * l.vibratoRate * t) / 12);
        const double dt = std::min(f, nyquist) / sampleRate;
        double s = 0;
        switch (l.wave) {
            case Waveform::Sine: s = std::sin(kTwoPi * phase); break;
            case Waveform::Triangle: s = 4 * std::abs(phase - 0.5) - 1; break;
            case Waveform::Saw: s = 2 * phase - 1 - PolyBlep(phase, dt); break;
            case Waveform::Square: {
                const double shifted = std::fmod(phase + 1 - l.duty, 1.0);
                s = (phase < l.duty ? 1 : -1) + PolyBlep(phase, dt) - PolyBlep(shifted, dt);
                break;
            }
            case Waveform::Noise: s = noise; break;
        }
        // Adding up dt, instead of deriving the phase from t, keeps the wave unbroken while sweep
        // or vibrato moves the frequency. Noise draws a value at each wrap and is 0 until the
        // first.
        phase += dt;
        if (phase >= 1) {
            phase -= std::floor(phase);
            if (l.wave == Waveform::Noise) {
                state = state * 1664525u + 1013904223u;
                noise = static_cast<double>(state >> 8) / 8388608.0 - 1;
            }
        }
        if (l.lowpass > 0) {
            const double cutoff = l.lowpassEnd > 0 ? l.lowpass + (l.lowpassEnd - l.lowpass) * u : l.lowpass;
            s = low.Step(s, std::min(cutoff, nyquist), sampleRate);
        }
        if (l.highpass > 0) s -= high.Step(s, l.highpass, sampleRate);
        if (l.drive > 0) s = std::tanh(l.drive * s) / drive;
        out[start + i] += static_cast<float>(s * l.volume * Envelope(l, t, gate));
    }
}

}  // namespace

std::vector<float> RenderSound(const SoundDescription& sound, int sampleRate, float pitch, float gate) {
    std::vector<float> out;
    std::uint32_t seed = 0x9e3779b9u;
    for (const auto& layer : sound.layers) {
        // A layer's own duration wins over the gate, so a held note does not lengthen such a
        // layer. A negative gate falls back to the sound's duration.
        const double layerGate = layer.duration >= 0 ? layer.duration : (gate >= 0 ? gate : sound.duration);
        RenderLayer(layer, layerGate, pitch, sampleRate, seed, out);
        seed = seed * 747796405u + 2891336453u;
    }
    for (float& s : out) s *= sound.volume;
    return out;
}

}  // namespace engine::audio
