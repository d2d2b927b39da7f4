// The mixer's cost for one device buffer (512 samples, 11.6 ms at 44.1 kHz) with many voices, and the
// one-time cost of synthesising the shipped sounds and music.
#include <benchmark/benchmark.h>

#include <fstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/mixer.h"
#include "engine/audio/music_track.h"
#include "engine/audio/sound_description.h"
#include "engine/audio/synthesizer.h"

using namespace engine::audio;

static void BM_MixOneBuffer(benchmark::State& state) {
    MixerSettings settings;
    settings.maxVoices = static_cast<int>(state.range(0));
    settings.maxVoicesPerSound = settings.maxVoices;
    Mixer mixer(settings);
    std::vector<int> ids;
    for (int i = 0; i < 8; ++i) {
        SoundBuffer b{"s", std::vector<float>(44100 * 10), 0};
        for (std::size_t k = 0; k < b.samples.size(); ++k) b.samples[k] = (k % 100) / 100.f - 0.5f;
        ids.push_back(mixer.AddSound(std::move(b)));
    }
    mixer.SetMusic(mixer.AddMusic({"m", std::vector<float>(44100 * 8, 0.1f), 0}));
    auto playAll = [&] {
        for (int v = mixer.ActiveVoices(); v < state.range(0); ++v) mixer.Play(ids[v % ids.size()], 0.5f, 0.8f + 0.01f * v);
    };
    playAll();
    std::vector<float> out(512);
    for (auto _ : state) {
        if (mixer.ActiveVoices() < state.range(0)) {
            state.PauseTiming();
            playAll();
            state.ResumeTiming();
        }
        mixer.Mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = mixer.ActiveVoices();
}
BENCHMARK(BM_MixOneBuffer)->Arg(1)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

static void BM_SynthesiseShippedContent(benchmark::State& state) {
    const std::string folder = VX_ASSETS_DIR "/data/audio/";
    const auto sounds = nlohmann::json::parse(std::ifstream(folder + "sounds.json"));
    const auto music = nlohmann::json::parse(std::ifstream(folder + "music.json"));
    for (auto _ : state) {
        std::size_t samples = 0;
        for (auto it = sounds["sounds"].begin(); it != sounds["sounds"].end(); ++it)
            samples += RenderSound(*ParseSoundDescription(it.value(), it.key(), "", ""), 44100).size();
        for (auto it = music["tracks"].begin(); it != music["tracks"].end(); ++it)
            samples += RenderMusic(*ParseMusicTrack(it.value(), it.key(), "", ""), 44100).size();
        benchmark::DoNotOptimize(samples);
    }
}
BENCHMARK(BM_SynthesiseShippedContent)->Unit(benchmark::kMillisecond);
