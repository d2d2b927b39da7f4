// Runs repeat exactly: the same seed, input and starting data folder give the same report, whether the
// input is the scripted player's, a script, or a recording of a run replayed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/app/shipped_run.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

/// The report of a headless run of the shipped game on a fresh data folder, without realTime.
nlohmann::json RunReport(const vxtest::TempFolder& temp, const std::string& name, const std::string& args) {
    return apptest::ShippedReport(args, (temp.Path() / name).string());
}

TEST(Determinism, TheScriptedPlayerPlaysTheSameGameTwice) {
    vxtest::TempFolder temp;
    const std::string args = "--scene main --autoplay --seconds 40 --seed 7";
    nlohmann::json first = RunReport(temp, "a", args);
    nlohmann::json second = RunReport(temp, "b", args);
    ASSERT_TRUE(first.contains("bot")) << first.dump();
    EXPECT_GT(first["wave"]["totalDead"].get<int>(), 0) << "the run was a real game";
    EXPECT_EQ(first, second);
}

TEST(Determinism, ARecordedRunReplaysToTheSameReport) {
    vxtest::TempFolder temp;
    const std::string recording = (temp.Path() / "recorded.json").string();
    const std::string drive = std::string(VX_TEST_DATA) + "/drive_wide_circles.json";
    nlohmann::json played = RunReport(temp, "a", "--scene main --autostart --seconds 30 --seed 3 --input-script '" + drive +
                                               "' --record-input '" + recording + "'");
    ASSERT_TRUE(fs::exists(recording));
    nlohmann::json replayed =
        RunReport(temp, "b", "--scene main --autostart --seconds 30 --seed 3 --input-script '" + recording + "'");
    ASSERT_TRUE(played.is_object());
    EXPECT_GT(played["economy"]["collected"]["coins"].get<int>(), 0) << "the drive reached the people";
    EXPECT_EQ(played, replayed);
}

}  // namespace
