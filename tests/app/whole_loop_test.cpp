// A person's first minute, played headless through the real input path: tap the start screen, drive
// into the garage with the money carried, see the offer, tap a card, and find the picked weapon on the
// car and in the skill bar. Taps find their buttons by name, so the test follows the layout.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/store/settings_store.h"
#include "tests/app/shipped_run.h"
#include "tests/support/test_world.h"

namespace {

namespace fs = std::filesystem;

nlohmann::json RunReport(const fs::path& data, const std::string& args) {
    return apptest::ShippedReport(args, data.string());
}

/// Tap to play, then hold the stick toward the garage (from the car's start at (-8, -10) to the pad at
/// (15, -21): screen right is world +x, screen up world +z), let go on the pad, and tap the first card.
nlohmann::json FirstMinuteScript() {
    nlohmann::json events = nlohmann::json::array();
    events.push_back({{"t", 0.5}, {"type", "tap"}, {"target", "TapToPlay"}, {"finger", 1}, {"timeout", 5}});
    const double dx = 23, dz = -11, length = std::hypot(dx, dz);
    const double x = 540, y = 500, reach = 200;
    events.push_back({{"t", 1.5}, {"type", "down"}, {"x", x}, {"y", y}});
    events.push_back({{"t", 1.6}, {"type", "move"}, {"x", x + dx / length * reach}, {"y", y + dz / length * reach}});
    events.push_back({{"t", 5.2}, {"type", "up"}});
    events.push_back({{"t", 6.0}, {"type", "tap"}, {"target", "FirstLevelCells 0"}, {"finger", 1}, {"timeout", 15}});
    return {{"events", events}};
}

TEST(WholeLoop, TapToPlayDriveIntoTheGaragePickACardAndCarryIt) {
    vxtest::TempFolder temp;
    const fs::path data = temp.Path() / "data";
    fs::create_directories(data);
    {
        // A player who has carried 40 home from an earlier run: enough for the first level-up.
        engine::SettingsStore store((data / "settings.db").string());
        store.SetFloat("main_money", 40);
    }
    // Past the tutorial: this is the core loop as a returning player meets it (the first offer's cards).
    apptest::MarkTutorialDone(data.string());
    const fs::path script = temp.Path() / "first_minute.json";
    std::ofstream(script) << FirstMinuteScript().dump(1);

    nlohmann::json before = RunReport(temp.Path() / "untouched", "--frames 30");
    ASSERT_TRUE(before.contains("screens"));
    EXPECT_EQ(before["screens"], nlohmann::json::array({"StartScreen"})) << "nothing starts without a tap";

    nlohmann::json r = RunReport(data, "--seconds 14 --input-script '" + script.string() + "'");
    ASSERT_TRUE(r.contains("garage")) << r.dump();
    EXPECT_EQ(r["screens"], nlohmann::json::array({"InGameScreen"})) << "the offer closed after the pick";
    EXPECT_EQ(r["garage"]["carLevel"], 1);
    EXPECT_EQ(r["garage"]["offersShown"], 1);
    ASSERT_EQ(r["garage"]["picked"].size(), 1u);
    const std::string picked = r["garage"]["picked"][0];
    EXPECT_EQ(picked.rfind("weapon-", 0), 0u) << "the first offer's first card is a weapon: " << picked;
    EXPECT_EQ(r["skillBar"]["weapons"][0], picked);
    EXPECT_EQ(r["player"]["weapons"].size(), 1u) << "the picked weapon fires from the car";
    EXPECT_EQ(r["errors"], 0);
    // The level-up took its price (15) from the 40 and nothing more: the rest is kept, carried or
    // already paid toward the next level.
    EXPECT_GE(r["garage"]["deposited"].get<float>() + r["economy"]["gameMoney"].get<float>(), 25 - 1e-3);
}

}  // namespace
