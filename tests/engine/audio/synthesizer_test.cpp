/*
 * Parses JSON descriptions of sounds and music, renders them at low sample rates and judges the
 * raw samples by length, by RMS level over windows of sample indices and by counting sign changes.
 * Parsing comes first and its result converts to false on bad input, so the tests assert it before
 * dereferencing it for the render call. Where errors matter, a TestWorld is made before the parse,
 * and its log and error count are read afterwards. Window bounds are seconds times the sample
 * rate, so changing a rate or a duration means moving them too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/audio/music_track.h"
#include "engine/audio/sound_description.h"
#include "engine/audio/synthesizer.h"
#include "tests/support/test_world.h"

using namespace engine::audio;

namespace {
// The divisor is the width asked for, not the samples found, so a window reaching past the end of
// v reads as quieter. The floor of 1 keeps an empty window from dividing by zero.
float Rms(const std::vector<float>& v, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to && i < v.size(); ++i) sum += v[i] * v[i];
    return static_cast<float>(std::sqrt(sum / std::max<std::size_t>(1, to - from)));
}
}  // namespace

// At 10000 samples a second the tone holds until sample 1000 and its release is over by 2000,
// while the noise runs from 2500 to 3000. The windows keep clear of these edges: 300 starts after
// attack and decay, which end at 200, and 2050 to 2450 lies in the gap.
TEST(Synthesizer, RendersTheLengthAndEnvelopeTheDescriptionSays) {
    vxtest::TestWorld tw;
    auto sound = ParseSoundDescription(nlohmann::json::parse(R"({"duration": 0.1, "layers": [
        {"wave": "square", "freq": 440, "attack": 0.01, "decay": 0.01, "sustain": 0.5, "release": 0.1},
        {"wave": "noise", "freq": 22000, "delay": 0.25, "duration": 0.05, "release": 0.0, "volume": 0.3}]})"),
                                       "beep", "sounds.json", "/sounds/beep");
    ASSERT_TRUE(sound);
    const auto samples = RenderSound(*sound, 10000);
    EXPECT_EQ(samples.size(), 3000u);  // the noise layer ends last: 0.25 + 0.05 s
    EXPECT_GT(Rms(samples, 300, 900), 0.4f);   // sustain at half level
    EXPECT_LT(Rms(samples, 2050, 2450), 1e-4f);  // released, and the noise not yet in
    EXPECT_GT(Rms(samples, 2550, 3000), 0.05f);  // the noise layer
    // The vectors are compared sample by sample, noise layer included, so the noise must not
    // depend on state that a former render has moved on.
    EXPECT_EQ(samples, RenderSound(*sound, 10000));  // the same every time
    EXPECT_EQ(tw.ErrorCount(), 0);
}

TEST(Synthesizer, ASweepEndsAtItsEndFrequency) {
    auto sound = ParseSoundDescription(
        nlohmann::json::parse(R"({"duration": 1, "layers": [{"wave": "sine", "freq": 100, "freqEnd": 1000,
                                   "attack": 0, "decay": 0, "sustain": 1, "release": 0}]})"),
        "sweep", "f", "/");
    ASSERT_TRUE(sound);
    const auto s = RenderSound(*sound, 20000);
    auto crossings = [&](std::size_t from, std::size_t to) {
        int n = 0;
        // Zero counts as positive here, so a sample that lands exactly on zero still gives one
        // crossing, not two.
        for (std::size_t i = from + 1; i < to; ++i) n += (s[i - 1] < 0) != (s[i] < 0);
        return n;
    };
    // Zero crossings in the first and last 50 ms: two per period.
    EXPECT_NEAR(crossings(0, 1000), 2 * 100 * 0.05 * 1.06, 3);
    // The factors allow for the sweep moving within the window. A tenfold rise at a constant ratio
    // has reached 10^0.025, about 1.06 times the start, at 25 ms, and stands at 0.94 of the end 25
    // ms before it. That gives 10.6 and 94 crossings.
    EXPECT_NEAR(crossings(19000, 20000), 2 * 1000 * 0.05 * 0.94, 6);
}

TEST(Synthesizer, ABrokenDescriptionIsAnErrorNamingTheFileAndSoundAndIsSkipped) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // Each expected text is searched for as a part of the message, so "-1 is outside" can leave
    // out the allowed range.
    const Case cases[] = {
        {R"({"layers": [{"wave": "sqare"}]})", "sounds.json: /sounds/zap/layers/0/wave: unknown shape \"sqare\""},
        {R"({"layers": []})", "sounds.json: /sounds/zap/layers: expected a list of at least one layer"},
        {R"({"layers": [{"freq": "high"}]})", "sounds.json: /sounds/zap/layers/0/freq: expected a number"},
        {R"({"layers": [{"attack": -1}]})", "sounds.json: /sounds/zap/layers/0/attack: -1 is outside"},
        {R"({"layers": [{"frequency": 440}]})", "sounds.json: /sounds/zap/layers/0/frequency: unknown key"},
        {R"([1, 2])", "sounds.json: /sounds/zap: expected an object"},
    };
    for (const auto& c : cases) {
        vxtest::TestWorld tw;
        EXPECT_FALSE(ParseSoundDescription(nlohmann::json::parse(c.json), "zap", "sounds.json", "/sounds/zap"))
            << c.json;
        EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error, c.expected)) << c.json;
        EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error, "the sound 'zap' is skipped")) << c.json;
        // With both texts above found and a count of one, the place and the skipping are told in a
        // single error. The count starts afresh because each case has its own TestWorld.
        EXPECT_EQ(tw.ErrorCount(), 1) << c.json;
    }
}

// Equal temperament around A4: F#3 is 15 semitones below it, 440 * 2^(-15/12) = 185.0, and Bb2 is
// 23 below, which gives 116.54. A negative result means the text is no note, as with a lower-case
// letter, a missing octave or a two-digit one.
TEST(MusicTrack, NotesHaveTheirFrequencies) {
    EXPECT_DOUBLE_EQ(NoteFrequency("A4"), 440);
    EXPECT_NEAR(NoteFrequency("C4"), 261.63, 0.01);
    EXPECT_NEAR(NoteFrequency("F#3"), 185.0, 0.01);
    EXPECT_NEAR(NoteFrequency("Bb2"), 116.54, 0.01);
    for (const char* bad : {"H2", "A", "A#", "C10", "c4", "x"}) EXPECT_LT(NoteFrequency(bad), 0) << bad;
}

// At 120 beats a minute with 2 steps a beat, a step lasts 60 / 120 / 2 = 0.25 s, or 2000 samples,
// so A4 starts at 6000. The second part has two rests only: the longer part sets the loop's
// length.
TEST(MusicTrack, ALoopLastsItsStepsAndWrapsARingingNoteToTheStart) {
    vxtest::TestWorld tw;
    auto track = ParseMusicTrack(nlohmann::json::parse(R"({"tempo": 120, "stepsPerBeat": 2,
        "instruments": {"tone": {"layers": [{"wave": "sine", "freq": 440, "release": 0.3}]}},
        "parts": [{"instrument": "tone", "steps": ". . . A4"}, {"instrument": "tone", "steps": ". ."}]})"),
                                 "t", "music.json", "/tracks/t");
    ASSERT_TRUE(track);
    const auto loop = RenderMusic(*track, 8000);
    ASSERT_EQ(loop.size(), 8000u);  // 4 steps of a quarter second
    EXPECT_GT(Rms(loop, 6000, 6800), 0.2f);  // the note on the last step
    EXPECT_GT(Rms(loop, 0, 400), 0.01f);     // its release rings on into the start of the loop
    // A release of 0.3 s is 2400 samples, so the wrapped tail has ended before 2500, and the
    // window closes before the note starts.
    EXPECT_LT(Rms(loop, 2500, 5900), 1e-6f);
    EXPECT_EQ(tw.ErrorCount(), 0);
}

TEST(MusicTrack, ABrokenTrackIsAnErrorNamingTheFileAndPlace) {
    struct Case {
        const char* json;
        const char* expected;
    };
    // In "x H9" the error has to name H9, although x stands first and NoteFrequency refuses it as
    // well.
    const Case cases[] = {
        {R"({"instruments": {"a": {"layers": [{}]}}, "parts": [{"instrument": "b", "steps": "x"}]})",
         "music.json: /tracks/t/parts/0/instrument: no instrument named 'b'"},
        {R"({"instruments": {"a": {"layers": [{}]}}, "parts": [{"instrument": "a", "steps": "x H9"}]})",
         "music.json: /tracks/t/parts/0/steps: 'H9' is not a note"},
        {R"({"tempo": 0, "instruments": {}, "parts": []})", "music.json: /tracks/t/tempo:"},
        {R"({"instruments": {"a": {"layers": [{"wave": "pulse"}]}}, "parts": []})",
         "music.json: /tracks/t/instruments/a/layers/0/wave: unknown shape"},
    };
    for (const auto& c : cases) {
        vxtest::TestWorld tw;
        EXPECT_FALSE(ParseMusicTrack(nlohmann::json::parse(c.json), "t", "music.json", "/tracks/t")) << c.json;
        EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error, c.expected)) << c.json;
    }
}
