// The shipped pause menu's settings panel, played through taps on its buttons by name: the choices
// reach the settings store, and the back key closes the panel before the pause menu.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/store/settings_store.h"
#include "tests/app/shipped_run.h"
#include "tests/support/test_world.h"

TEST(SettingsRun, TogglesFromThePauseMenuAreStoredAndBackReturnsToTheMenu) {
    vxtest::TempFolder temp;
    const auto data = temp.Path() / "data";
    const auto script = temp.Path() / "settings.json";
    apptest::MarkTutorialDone(data.string());  // a returning player, so the last screens are the game's own
    std::ofstream(script) << R"({"events": [
        {"t": 1.5, "type": "tap", "x": 540, "y": 960},
        {"t": 2.5, "type": "tap", "target": "PauseButton", "timeout": 5},
        {"t": 3.0, "type": "tap", "target": "SettingsButton", "timeout": 5},
        {"t": 3.5, "type": "tap", "target": "SoundToggle", "timeout": 5},
        {"t": 4.0, "type": "tap", "target": "ReducedMotionToggle", "timeout": 5},
        {"t": 4.5, "type": "tap", "target": "SettingsBackButton", "timeout": 5},
        {"t": 5.0, "type": "tap", "target": "SettingsButton", "timeout": 5},
        {"t": 5.5, "type": "key", "key": "Escape"},
        {"t": 6.0, "type": "tap", "target": "ResumeButton", "timeout": 5}]})";
    const nlohmann::json report =
        apptest::ShippedReport("--scene main --frames 480 --input-script " + apptest::Quote(script.string()),
                               data.string());
    ASSERT_TRUE(report.is_object());
    EXPECT_EQ(report["errors"], 0);
    EXPECT_EQ(report["isGameStarted"], true);
    // The back key closed the reopened panel, so RESUME showed again, and its tap resumed.
    EXPECT_EQ(report["screens"], nlohmann::json::array({"InGameScreen"}));

    engine::SettingsStore store((data / "settings.db").string());
    EXPECT_EQ(store.GetInt("sound_on", -1), 0);
    EXPECT_EQ(store.GetInt("reduced_motion", -1), 1);
    EXPECT_EQ(store.GetInt("music_on", -1), 1);
    EXPECT_EQ(store.GetInt("haptics_on", -1), 1);
}
