#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/sdl_rumble.h"
#include "engine/services/haptics.h"
#include "engine/services/player_preferences.h"
#include "tests/support/test_world.h"

using engine::services::HapticPreset;
using engine::services::Haptics;

namespace {

TEST(Haptics, RecordsALimitedHistoryAndHonoursThePlayersChoice) {
    vxtest::TestWorld tw;
    auto& haptics = tw.world.Service<Haptics>();
    int raised = 0;
    haptics.Played.Connect([&](HapticPreset) { ++raised; });
    for (int i = 0; i < 1000; ++i) haptics.Play(i == 999 ? HapticPreset::Failure : HapticPreset::LightImpact);
    EXPECT_EQ(haptics.played.size(), Haptics::kRecorded);
    EXPECT_EQ(haptics.played.back(), HapticPreset::Failure);
    EXPECT_EQ(haptics.playedCount, 1000);

    haptics.Play(HapticPreset::None);
    tw.world.Service<engine::services::PlayerPreferences>().hapticsOn = false;
    haptics.Play(HapticPreset::HeavyImpact);
    EXPECT_EQ(raised, 1000) << "None and a switched-off player play nothing";
    EXPECT_EQ(haptics.played.back(), HapticPreset::Failure);
}

TEST(Haptics, RumbleTableReadsPresetsAndNamesTheFaultyEntry) {
    vxtest::TestWorld tw;
    vxtest::TempFolder dir;
    const std::string path = (dir.Path() / "rumble.json").string();
    std::ofstream(path) << R"({"presets": {"HeavyImpact": {"strength": 0.9, "ms": 60},
                                            "Selection": {"strength": "strong", "ms": 10}}})";
    auto table = engine::render::ReadRumbleTable(path);
    EXPECT_FLOAT_EQ(table[HapticPreset::HeavyImpact].strength, 0.9f);
    EXPECT_EQ(table[HapticPreset::HeavyImpact].milliseconds, 60);
    EXPECT_EQ(table[HapticPreset::Selection].milliseconds, engine::render::RumbleStep{}.milliseconds);
    EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error, path + ": /presets/Selection: expected"));

    auto missing = engine::render::ReadRumbleTable((dir.Path() / "none.json").string());
    EXPECT_EQ(missing.size(), 9u);
    EXPECT_EQ(tw.ErrorCount(), 2);
}

TEST(Haptics, ShippedRumbleTableCoversEveryPreset) {
    vxtest::TestWorld tw;
    auto table = engine::render::ReadRumbleTable(std::string(VX_ASSETS_DIR) + "/data/haptics/rumble.json");
    EXPECT_EQ(tw.ErrorCount(), 0);
    EXPECT_GT(table[HapticPreset::HeavyImpact].strength, table[HapticPreset::LightImpact].strength);
}

}  // namespace
