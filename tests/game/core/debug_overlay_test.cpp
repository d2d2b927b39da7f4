#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/core/launch_options.h"
#include "engine/ui/text.h"
#include "game/core/debug/debug_panel_controller.h"
#include "game/core/debug/quillo_console.h"
#include "game/core/debug/stats_manager.h"
#include "game/core/utils.h"
#include "tests/game/core/core_fixture.h"

using Core::UI::StatsManager;

namespace {

/// A component that offers a fixed block of statistics.
class FixedStats : public engine::Component, public Core::Interfaces::IStats {
public:
    std::string block;
    std::string GetStats() override { return block; }
};

struct DebugFixture : vxtest::CoreFixture {
    void EnableForThisRun() { tw.world.Service<engine::LaunchOptions>().values["stats"] = "true"; }
    void AddStats(const std::string& block) { tw.CreateWith<FixedStats>("Stats " + block)->block = block; }
};

}  // namespace

TEST(StatsOverlay, ShowsEachNonEmptyBlockFollowedByTheSeparatorOnItsText) {
    DebugFixture f;
    f.EnableForThisRun();
    f.AddStats("A: 1");
    f.AddStats("");  // nothing to say: not even a separator
    f.AddStats("B: 2\nC: 3");
    auto* overlay = f.tw.CreateWith<StatsManager>("Overlay");
    f.tw.Step(3);
    const std::string sep = "\n---------------------------------\n";
    EXPECT_EQ(overlay->Shown(), "A: 1" + sep + "B: 2\nC: 3" + sep);
    auto* text = overlay->Owner().GetComponent<engine::ui::Text>();
    ASSERT_NE(text, nullptr);  // added, since the object had none
    EXPECT_EQ(text->GetText(), overlay->Shown());
    EXPECT_EQ(text->alignment, engine::ui::TextAlignment::Right);

    std::string out = "stale";
    FixedStats empty;
    StatsManager::Compose({&empty}, out);
    EXPECT_EQ(out, "");
}

TEST(StatsOverlay, TheRemoteFlagDecidesWhetherTheDebugAidsStay) {
    for (bool enabled : {false, true}) {
        DebugFixture f;
        f.UseRemoteConfig({{"isStatsEnabled", enabled}});
        auto* overlay = f.tw.CreateWith<StatsManager>("Overlay");
        auto* console = f.tw.CreateWith<QuilloConsole>("Console");
        engine::Ref<StatsManager> overlayRef(overlay);
        engine::Ref<QuilloConsole> consoleRef(console);
        f.tw.Step(3);
        EXPECT_EQ(static_cast<bool>(overlayRef), enabled);
        EXPECT_EQ(static_cast<bool>(consoleRef), enabled);
        EXPECT_EQ(f.tw.world.FindObject("Overlay") != nullptr, enabled);
        QuilloConsole::Log("shot");  // nothing happens without a console
        if (enabled) { EXPECT_EQ(console->Shown(), "shot\n"); }
    }
    // Without the key a shipped build keeps them off.
    DebugFixture f;
    f.UseRemoteConfig(nlohmann::ordered_json::object());
    f.tw.CreateWith<StatsManager>("Overlay");
    f.tw.Step(2);
    EXPECT_EQ(f.tw.world.FindObject("Overlay"), nullptr);
}

TEST(Console, EachLineLeavesAtTheFirstFrameAfterItsLifetime) {
    DebugFixture f;
    f.EnableForThisRun();
    auto* console = f.tw.CreateWith<QuilloConsole>("Console");
    QuilloConsole::Log("one");  // game time 0.0, before the display exists: kept
    f.tw.StepSeconds(0.1);
    QuilloConsole::Log("two");
    f.tw.StepSeconds(0.1);
    QuilloConsole::Log("three");
    auto at = [&](double t) {
        f.tw.StepSeconds(t - f.tw.world.GetTime().GameTimeExact());
        return console->Shown();
    };
    EXPECT_EQ(at(0.98), "one\ntwo\nthree\n");
    EXPECT_EQ(at(1.03), "two\nthree\n");
    EXPECT_EQ(at(1.13), "three\n");
    EXPECT_EQ(at(1.23), "");
    auto* text = console->Owner().GetComponent<engine::ui::Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->alignment, engine::ui::TextAlignment::Left);

    engine::Log::Warning("Something went wrong");  // the engine log's warnings show too
    f.tw.Step();
    EXPECT_NE(console->Shown().find("Something went wrong"), std::string::npos);
}

TEST(DebugPanel, EditsTheLevelLabelJumpsToItAndResetsTheSavedData) {
    DebugFixture f;
    f.EnableForThisRun();
    f.AddManagers();
    f.Store().SetInt("game_level", 4);
    auto* label = f.tw.CreateWith<engine::ui::Text>("Label");
    auto* panel = f.tw.CreateWith<UI::DebugPanelController>("Panel");
    panel->debugLevelLabel.Reset(label);
    f.tw.Step(3);
    EXPECT_EQ(label->GetText(), "4");
    panel->IncreaseDebugLevelField();
    panel->GoDebugLevelField();
    EXPECT_EQ(f.core->Level(), 5);

    f.Store().SetFloat("main_money", 120);
    const std::string saveFile = Helpers::Utils::SaveFilePath("Vortanix");
    std::ofstream(saveFile) << "record";
    f.tw.Step(2);  // the core manager starts the new level a frame later
    ASSERT_TRUE(f.core->IsGameStarted());
    panel->ResetGameData();
    EXPECT_FALSE(f.core->IsGameStarted());  // ended as won first
    EXPECT_FALSE(f.Store().HasKey("main_money"));
    EXPECT_FALSE(std::filesystem::exists(saveFile));
    EXPECT_EQ(f.core->Level(), 0);
    EXPECT_EQ(label->GetText(), "0");
    panel->DecreaseDebugLevelField();
    EXPECT_EQ(label->GetText(), "-1");
    label->SetText("level");  // not a number: the buttons do nothing
    panel->IncreaseDebugLevelField();
    EXPECT_EQ(label->GetText(), "level");
}
