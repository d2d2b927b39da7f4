// Runs repeat exactly: the same seed, input and starting data folder give the same report, whether the
// input is the scripted player's, a script, or a recording of a run replayed.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

/// The report of a headless run of the shipped game on a fresh data folder, without realTime.
nlohmann::json RunReport(const vxtest::TempFolder& temp, const std::string& name, const std::string& args) {
    const fs::path data = temp.Path() / name;
    const std::string command = "VX_ASSETS='" + std::string(VX_SHIPPED_ASSETS) + "' '" + VX_GAME_BINARY +
                                "' --headless --report - --data-dir '" + data.string() + "' " + args + " 2>/dev/null";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return nullptr;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    nlohmann::json report = nlohmann::json::parse(out, nullptr, false);
    if (!report.is_object()) return nullptr;
    report.erase("realTime");
    return report;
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
