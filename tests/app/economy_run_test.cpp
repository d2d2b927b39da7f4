// The shipped game driven in wide circles through the horde arena (tests/data/drive_wide_circles.json):
// coins are collected and credited, and a second launch on the same data folder keeps the money.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/support/test_world.h"

namespace {

std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

/// The report of a headless run of the shipped game; null when the run failed.
nlohmann::json RunReport(const std::string& args) {
    const std::string command = "VX_ASSETS=" + Quote(VX_SHIPPED_ASSETS) + " " + Quote(VX_GAME_BINARY) +
                                " --headless --report - " + args + " 2>/dev/null";
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return nullptr;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    nlohmann::json report = nlohmann::json::parse(out, nullptr, false);
    return report.is_object() ? report : nlohmann::json();
}

TEST(EconomyRunTest, DrivingCirclesCollectsCoinsAndTheMoneyOutlivesTheLaunch) {
    vxtest::TempFolder temp;
    const std::string data = "--data-dir " + Quote((temp.Path() / "data").string());
    // A shorter stretch of the two-minute drive; seed 1 meets the crowd early.
    nlohmann::json first = RunReport(data + " --scene horde --seconds 25 --seed 1 --input-script " +
                                     Quote(std::string(VX_TEST_DATA) + "/drive_wide_circles.json"));
    ASSERT_TRUE(first.contains("economy")) << first.dump();
    const nlohmann::json& economy = first["economy"];
    EXPECT_GT(economy["collected"]["coins"].get<int>(), 0);
    const float money = economy["gameMoney"].get<float>();
    EXPECT_GT(money, 0);
    EXPECT_FLOAT_EQ(economy["totalMoney"].get<float>(), money) << "every coin earned counted once";

    nlohmann::json second = RunReport(data + " --scene horde --frames 5");
    ASSERT_TRUE(second.contains("economy")) << second.dump();
    EXPECT_FLOAT_EQ(second["economy"]["gameMoney"].get<float>(), money);
    EXPECT_FLOAT_EQ(second["economy"]["totalMoney"].get<float>(), money) << "a new launch adds nothing to the total";
    EXPECT_EQ(second["economy"]["collected"]["coins"].get<int>(), 0) << "collected counts this run only";
}

}  // namespace
