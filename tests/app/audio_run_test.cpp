// The shipped game's sound, checked without speakers: SDL's file-writing audio driver ("disk") records
// a run in step with its frames, and the test reads the samples back.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/app/shipped_run.h"
#include "tests/support/test_world.h"

namespace {

constexpr int kRate = 44100;  // assets/data/audio/mixer.json

struct AudioRun {
    nlohmann::json report;
    std::vector<std::int16_t> samples;
    std::string log;
};

/// Runs the shipped game headless with `env` before it and `args` after it; reads the report, the
/// log file and, when the disk driver wrote one, the sound file.
AudioRun RunShipped(const vxtest::TempFolder& temp, const std::string& name, const std::string& env,
                    const std::string& args) {
    const auto sound = temp.Path() / (name + ".raw");
    const auto log = temp.Path() / (name + ".log");
    const std::string command = "env -u SDL_AUDIODRIVER SDL_DISKAUDIOFILE=" + apptest::Quote(sound.string()) +
                                " SDL_DISKAUDIODELAY=0 " + env + " VX_ASSETS=" + apptest::Quote(VX_SHIPPED_ASSETS) +
                                " " + apptest::Quote(VX_GAME_BINARY) + " --headless --report - --data-dir " +
                                apptest::Quote((temp.Path() / (name + "-data")).string()) + " --log " +
                                apptest::Quote(log.string()) + " " + args + " 2>/dev/null";
    AudioRun run;
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    run.report = nlohmann::json::parse(out, nullptr, false);
    std::ifstream logIn(log);
    run.log.assign(std::istreambuf_iterator<char>(logIn), {});
    std::ifstream in(sound, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    run.samples.resize(bytes.size() / 2);
    if (!run.samples.empty()) std::memcpy(run.samples.data(), bytes.data(), run.samples.size() * 2);
    return run;
}

/// Root mean square, full scale = 1, of the samples from `from` to `to` seconds.
double Rms(const std::vector<std::int16_t>& s, double from, double to) {
    const auto a = static_cast<std::size_t>(from * kRate), b = std::min(s.size(), static_cast<std::size_t>(to * kRate));
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += double(s[i]) * s[i];
    return b > a ? std::sqrt(sum / double(b - a)) / 32768.0 : 0;
}

/// The index just past the last sample that is not silence.
std::size_t LastSound(const std::vector<std::int16_t>& s) {
    std::size_t end = s.size();
    while (end > 0 && s[end - 1] == 0) --end;
    return end;
}

int FullScaleSamples(const std::vector<std::int16_t>& s) {
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](std::int16_t x) { return x >= 32767 || x <= -32767; }));
}

}  // namespace

// A run on the start screen (the menus' music alone) against a fight of the armed car in the horde
// (the play music under shots, hits, kills and pick-ups): both are written whole, in game time, with
// no sample at full scale, and the fight is clearly louder than the idle menus.
TEST(AudioRun, TheDiskDriverRecordsAFightLouderThanTheIdleMenusAndNothingClips) {
    vxtest::TempFolder temp;
    const AudioRun idle = RunShipped(temp, "idle", "SDL_AUDIODRIVER=disk", "--scene main --seconds 3");
    const AudioRun fight = RunShipped(temp, "fight", "SDL_AUDIODRIVER=disk",
                                      "--scene horde_arsenal --seconds 5 --seed 1 --input-script " +
                                          apptest::Quote(std::string(VX_SHIPPED_ASSETS) +
                                                         "/../tests/fixtures/input/arsenal_drive.json"));
    for (const AudioRun* run : {&idle, &fight}) {
        ASSERT_TRUE(run->report.is_object()) << run->log;
        EXPECT_EQ(run->report["errors"], 0) << run->log;
        EXPECT_EQ(run->report["audio"]["output"], "device");
        EXPECT_EQ(FullScaleSamples(run->samples), 0);
    }
    // Every frame's sound reaches the file, and the sound ends with the last frame (music plays
    // throughout both runs). Sound runs on unscaled time, a headless frame being 1/60 s of it: a
    // hit-stop stretches the fight's frames past its 5 s of game time. The driver may add silence
    // after the end while the device closes, the more so on a busy machine, so the file's length is
    // only a lower bound.
    for (const AudioRun* run : {&idle, &fight}) {
        const double played = run->report["frames"].get<double>() / 60;
        EXPECT_GE(static_cast<double>(run->samples.size()) / kRate, played - 0.02);
        EXPECT_NEAR(static_cast<double>(LastSound(run->samples)) / kRate, played, 0.05);
    }

    const auto& plays = fight.report["audio"]["plays"];
    EXPECT_GT(plays.value("shot_rifle", 0), 0) << plays.dump();
    EXPECT_GT(plays.value("hit", 0), 0) << plays.dump();
    EXPECT_GT(plays.value("kill_person", 0), 0) << plays.dump();

    const double idleLevel = Rms(idle.samples, 0.5, 3.0);
    const double fightLevel = Rms(fight.samples, 1.5, 5.0);
    EXPECT_GT(idleLevel, 0.005) << "the menus' music plays";
    EXPECT_GT(fightLevel, 1.8 * idleLevel) << "fight " << fightLevel << ", idle " << idleLevel;
}

// Without SDL_AUDIODRIVER a headless run opens no audio device and says nothing about audio; a driver
// that does not exist is one information line naming it, and the game runs on silently.
TEST(AudioRun, HeadlessRunsOpenNoDeviceAndAMissingDeviceIsNoError) {
    vxtest::TempFolder temp;
    const AudioRun quiet = RunShipped(temp, "quiet", "", "--autostart --frames 60");
    ASSERT_TRUE(quiet.report.is_object());
    EXPECT_EQ(quiet.report["errors"], 0) << quiet.log;
    EXPECT_EQ(quiet.report["audio"]["output"], "none");
    EXPECT_EQ(quiet.log.find("udio"), std::string::npos) << quiet.log;
    EXPECT_TRUE(quiet.samples.empty());

    const AudioRun missing = RunShipped(temp, "missing", "SDL_AUDIODRIVER=nosuchdriver", "--autostart --frames 60");
    ASSERT_TRUE(missing.report.is_object());
    EXPECT_EQ(missing.report["errors"], 0) << missing.log;
    EXPECT_EQ(missing.report["frames"], 60);
    EXPECT_EQ(missing.report["audio"]["output"], "none");
    EXPECT_NE(missing.log.find("No audio device (driver 'nosuchdriver')"), std::string::npos) << missing.log;
    EXPECT_GT(missing.report["audio"]["plays"].size(), 0u) << "the game still asks for its sounds";
}
