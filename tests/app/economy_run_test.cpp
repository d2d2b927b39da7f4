// The shipped game driven in wide circles through the horde arena (tests/data/drive_wide_circles.json):
// coins are collected and credited, and a second launch on the same data folder keeps the money.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/app/shipped_run.h"
#include "tests/support/test_world.h"

namespace {

using apptest::Quote;

nlohmann::json RunReport(const std::string& args) { return apptest::ShippedReport(args); }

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
