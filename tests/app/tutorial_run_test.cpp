// The first-play tutorial in the shipped game, launch after launch on one data folder: a first launch
// shows it, the scripted player follows its hint and finishes it, and the next launch plays without it.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "tests/app/shipped_run.h"
#include "tests/support/test_world.h"

namespace {

TEST(TutorialRun, AFreshDataFolderPlaysTheTutorialOnceAndTheNextLaunchGoesWithoutIt) {
    vxtest::TempFolder temp;
    const std::string data = (temp.Path() / "data").string();

    // Past the first wave's countdown the first enemies stand frozen under the swipe hint.
    nlohmann::json first = apptest::ShippedReport("--autostart --seconds 12", data);
    ASSERT_TRUE(first.is_object());
    EXPECT_EQ(first["tutorialDone"], false);
    EXPECT_EQ(first["screens"], nlohmann::json::array({"InGameScreen", "TutorialScreen"}));

    nlohmann::json played = apptest::ShippedReport("--autoplay --seconds 120 --seed 1", data);
    ASSERT_TRUE(played.is_object());
    EXPECT_EQ(played["tutorialDone"], true) << played["bot"].dump();
    EXPECT_FALSE(played["player"]["weapons"].empty()) << "the tutorial ends with a weapon on the car";
    EXPECT_EQ(played["errors"], 0);

    nlohmann::json next = apptest::ShippedReport("--autostart --seconds 12", data);
    ASSERT_TRUE(next.is_object());
    EXPECT_EQ(next["tutorialDone"], true);
    // An offer the scripted player left open when its time ran out is offered again (the garage screen);
    // what must not come back is the tutorial.
    ASSERT_TRUE(next["screens"].is_array() && !next["screens"].empty());
    EXPECT_EQ(next["screens"][0], "InGameScreen");
    for (const auto& screen : next["screens"]) EXPECT_NE(screen, "TutorialScreen") << "no tutorial screen again";
    EXPECT_EQ(next["errors"], 0);
}

}  // namespace
