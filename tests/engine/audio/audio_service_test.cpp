/*
 * Runs the audio service on sound, music and mixer files written for each test and judges it by
 * the samples it renders, the errors it logs and its own play records. A fixture puts the files in
 * a temporary assets folder, the world then supplies the service, and starting it with the offline
 * output lets the test pull samples through Render at its own pace. One test leaves out the start
 * to check what still works without an output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/assets/asset_database.h"
#include "engine/audio/audio_service.h"
#include "engine/core/paths.h"
#include "engine/services/player_preferences.h"
#include "tests/support/test_world.h"

using engine::audio::AudioService;

namespace {

/// An assets folder holding the given audio files (name -> text) for the life of a test.
class AudioFixture {
public:
    // Only the files passed in exist, apart from an empty project.json, so leaving one out is how
    // a test gets a missing file.
    explicit AudioFixture(const std::map<std::string, std::string>& files) : _previous(engine::Paths::AssetsFolder()) {
        std::filesystem::create_directories(_folder.Path() / "data/audio");
        std::ofstream(_folder.Path() / "project.json") << "{}";
        for (const auto& [name, text] : files) std::ofstream(_folder.Path() / "data/audio" / name) << text;
        engine::Paths::SetAssetsFolder(_folder.Path().string());
    }
    // The body runs before the members are destroyed, so the path is put back while the temporary
    // folder object still exists.
    ~AudioFixture() { engine::Paths::SetAssetsFolder(_previous); }

private:
    vxtest::TempFolder _folder;
    std::string _previous;
};

// `beep` has no attack and full sustain, so a short render is enough to hear it; `broken` names a
// wave shape that does not exist.
const char* kSounds = R"({"sounds": {
    "beep": {"duration": 0.5, "layers": [{"wave": "square", "freq": 440, "sustain": 1, "attack": 0}]},
    "broken": {"layers": [{"wave": "wobble"}]}}})";
const char* kMusic = R"({"tracks": {"loop": {"tempo": 120, "instruments": {"pad": {"duration": 1,
    "layers": [{"wave": "sine", "freq": 440, "sustain": 1, "attack": 0}]}}, "parts": [{"instrument": "pad", "steps": "A4 - - -"}]}}})";

// The loudest absolute value among the next `frames` samples. Rendering moves playback on, so the
// tests also call this and ignore the result to let a fade or ramp pass.
float Peak(AudioService& audio, int frames) {
    std::vector<float> out(frames);
    audio.Render(out.data(), frames);
    float p = 0;
    for (float s : out) p = std::max(p, std::abs(s));
    return p;
}

}  // namespace

TEST(AudioService, ABrokenSoundIsSkippedWithAnErrorAndTheOthersPlay) {
    AudioFixture fixture({{"sounds.json", kSounds}, {"music.json", kMusic}, {"mixer.json", "{}"}});
    vxtest::TestWorld tw;
    auto& audio = tw.world.Service<AudioService>();
    ASSERT_TRUE(audio.Start(AudioService::Output::Offline));
    EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error,
                                      "data/audio/sounds.json: /sounds/broken/layers/0/wave: unknown shape \"wobble\""));
    EXPECT_TRUE(audio.HasSound("beep"));
    EXPECT_FALSE(audio.HasSound("broken"));
    audio.Play("beep");
    EXPECT_GT(Peak(audio, 2000), 0.1f);
    // Playing the broken or an unknown sound is one error line per name, and nothing else happens.
    audio.Play("broken");
    audio.Play("broken");
    audio.Play("nothing");
    EXPECT_TRUE(tw.HasError("No sound named 'broken' in data/audio/sounds.json; it is not played"));
    EXPECT_TRUE(tw.HasError("No sound named 'nothing' in data/audio/sounds.json; it is not played"));
    // One error for the bad wave at the start, then one each for `broken` and `nothing`; the
    // second `broken` adds none.
    EXPECT_EQ(tw.ErrorCount(), 3);
}

TEST(AudioService, MissingOrUnreadableFilesLeaveTheGameSilentWithAnError) {
    AudioFixture fixture(std::map<std::string, std::string>{{"sounds.json", "{\"sounds\": {"}});  // cut short; no music file at all
    vxtest::TestWorld tw;
    auto& audio = tw.world.Service<AudioService>();
    ASSERT_TRUE(audio.Start(AudioService::Output::Offline));
    EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error, "data/audio/sounds.json"));
    EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error, "data/audio/music.json"));
    audio.Play("beep");
    audio.PlayMusic("loop");
    // Compared with exact zero, so even a very quiet sound would fail.
    EXPECT_EQ(Peak(audio, 2000), 0.f);
}

TEST(AudioService, ANullOutputPlaysNothingButStillNamesUnknownSounds) {
    AudioFixture fixture({{"sounds.json", kSounds}, {"music.json", kMusic}, {"mixer.json", "{}"}});
    vxtest::TestWorld tw;
    auto& audio = tw.world.Service<AudioService>();  // never started: the headless case
    audio.Play("beep");
    audio.PlayMusic("loop");
    EXPECT_EQ(audio.ActiveVoices("beep"), 0);
    // The request is counted although no voice started, so a run without output can still tell
    // which sounds were asked for.
    EXPECT_EQ(audio.PlayCounts().at("beep"), 1);
    EXPECT_EQ(audio.CurrentMusic(), "loop");
    audio.Play("nothing");
    EXPECT_TRUE(tw.HasError("No sound named 'nothing' in data/audio/sounds.json; it is not played"));
}

TEST(AudioService, PreferencesMuteEffectsAndMusicAtOnceWhenChanged) {
    AudioFixture fixture({{"sounds.json", kSounds}, {"music.json", kMusic}, {"mixer.json", "{}"}});
    vxtest::TestWorld tw;
    auto& preferences = tw.world.Service<engine::services::PlayerPreferences>();
    preferences.musicOn = false;  // read at start
    auto& audio = tw.world.Service<AudioService>();
    ASSERT_TRUE(audio.Start(AudioService::Output::Offline));
    audio.PlayMusic("loop");
    Peak(audio, 44100);
    EXPECT_EQ(Peak(audio, 2000), 0.f);

    preferences.musicOn = true;
    // Raised after the field is written, so that a listener reading the preferences finds the new
    // value.
    preferences.Changed.Raise();
    Peak(audio, 44100);  // the music fades in
    EXPECT_GT(Peak(audio, 2000), 0.05f);

    preferences.musicOn = false;
    preferences.Changed.Raise();
    Peak(audio, 1000);  // a ramp of a few milliseconds, so muting makes no click
    EXPECT_EQ(Peak(audio, 2000), 0.f);

    audio.Play("beep");
    // Effects are still heard with the music off: the two switches are separate.
    EXPECT_GT(Peak(audio, 2000), 0.1f);
    preferences.soundOn = false;
    preferences.Changed.Raise();  // mid-play
    Peak(audio, 1000);
    EXPECT_EQ(Peak(audio, 2000), 0.f);
    // A sound started while effects are off must be as silent as the one that was muted in the
    // middle.
    audio.Play("beep");
    EXPECT_EQ(Peak(audio, 2000), 0.f);
}
