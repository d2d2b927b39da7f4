#include <cmath>

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "game/core/game_manager.h"
#include "game/core/save_keys.h"
#include "game/core/utils.h"
#include "engine/core/launch_options.h"
#include <filesystem>

using namespace vxtest;
using Managers::CoreManager;

TEST(Session, StartingTwiceIsRefusedAndWinningWhileIdleRaisesNothing) {
    CoreFixture f;
    f.AddManagers(true, /*autoStart=*/false);
    int started = 0, won = 0, ended = 0;
    bool flagSeenAtStart = true, flagSeenAtWin = false;
    auto c1 = f.actions->OnGameStarted.Connect([&] { ++started; flagSeenAtStart = f.core->IsGameStarted(); });
    auto c2 = f.actions->OnGameWin.Connect([&] { ++won; flagSeenAtWin = f.core->IsGameStarted(); });
    auto c3 = f.actions->OnGameEnded.Connect([&] { ++ended; });

    f.core->WinGame();
    EXPECT_TRUE(f.tw.HasError("Gameplay is not started you can not trigger win game action"));
    f.core->LostGame();
    EXPECT_TRUE(f.tw.HasError("Gameplay is not started you can not trigger lost game action"));
    EXPECT_EQ(won + ended, 0);

    f.core->StartGame();
    f.core->StartGame();
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(flagSeenAtStart);  // listeners run before the flag is set
    EXPECT_TRUE(f.tw.HasError("Game is already started. You can not start the game after it is started already"));

    f.core->IncreaseLevel();
    EXPECT_TRUE(f.tw.HasError("Gameplay is continuing You can not increase level during a gameplay"));
    EXPECT_EQ(f.core->Level(), 0);

    f.core->WinGame();
    EXPECT_EQ(won, 1);
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(flagSeenAtWin);
    EXPECT_FALSE(f.core->IsGameStarted());
    f.core->IncreaseLevel();
    EXPECT_EQ(f.core->Level(), 1);
    EXPECT_EQ(f.Store().GetInt("game_level"), 1);
}

TEST(Session, SpendMoneyOnlyWhatIsHeld) {
    CoreFixture f;
    f.AddManagers();
    std::vector<float> changes;
    auto c = f.actions->OnGameMoneyChanged.Connect([&](float v) { changes.push_back(v); });
    f.core->EarnMoney(10);
    EXPECT_FLOAT_EQ(f.Store().GetFloat("main_money"), 10.f);

    struct Case {
        float amount;
        bool ok;
        float left;
    };
    for (Case k : {Case{10.5f, false, 10}, Case{4, true, 6}, Case{6, true, 0}, Case{0.01f, false, 0}}) {
        std::size_t before = changes.size();
        EXPECT_EQ(f.core->SpendMoney(k.amount), k.ok) << k.amount;
        EXPECT_FLOAT_EQ(f.core->GameMoney(), k.left) << k.amount;
        EXPECT_EQ(changes.size(), before + (k.ok ? 1 : 0)) << k.amount;
    }
    EXPECT_EQ(changes, (std::vector<float>{10, 6, 0}));
}

TEST(Session, WithoutLevelManagerTheFirstGameStartsOneFrameLaterAndReloadSchedulesTwoStarts) {
    CoreFixture f;
    f.AddManagers();
    int started = 0;
    auto c = f.actions->OnGameStarted.Connect([&] { ++started; });
    f.tw.Step();  // first frame: the routine asks for the level manager and waits a frame
    EXPECT_TRUE(f.tw.log->Has(engine::LogLevel::Warning, "There is no instance of LevelManager in the scene"));
    EXPECT_EQ(started, 0);
    f.tw.Step();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(f.core->IsGameStarted());

    f.core->LostGame();
    f.core->ReloadLevel();  // OnLevelChanged and OnGameRestarted each schedule a start
    EXPECT_EQ(started, 1);
    f.tw.log->Clear();
    f.tw.Step();  // both wait one frame: the first starts, the second is refused
    EXPECT_EQ(started, 2);
    EXPECT_TRUE(f.tw.HasError("Game is already started. You can not start the game after it is started already"));
    EXPECT_EQ(f.tw.log->Count(engine::LogLevel::Error), 1);
}

TEST(Session, DuplicateManagerIsRemovedAndTheFirstStaysRegistered) {
    CoreFixture f;
    f.AddManagers();
    auto& second = f.tw.Create("Second");
    auto* dup = second.AddComponent<CoreManager>();
    EXPECT_TRUE(dup->IsDestroyed());
    EXPECT_FALSE(second.IsDestroyed());
    EXPECT_EQ(CoreManager::Instance(), f.core);
    EXPECT_EQ(CoreManager::Request(), f.core);
}

TEST(Session, ForceRequestMakesAnObjectNamedWithTheFullTypeName) {
    TestWorld tw;
    auto* gm = Core::Managers::GameManager::ForceRequest();
    ASSERT_NE(gm, nullptr);
    EXPECT_EQ(gm->Owner().Name(), "Core.Managers.GameManager");
    EXPECT_EQ(Core::Managers::GameManager::ForceRequest(), gm);
}

TEST(Session, ClearSaveDataAndFirstSession) {
    CoreFixture f;
    f.AddManagers();
    EXPECT_TRUE(f.core->IsFirstSession());
    f.Store().SetInt("first_session", 0);
    f.core->EarnMoney(5);
    f.core->SetLevel(4);
    f.Store().SetInt("WaveIndex", 3);
    EXPECT_FALSE(f.core->IsFirstSession());
    f.core->ClearSaveData();
    EXPECT_TRUE(f.tw.HasInfo("Save data cleared!"));
    EXPECT_TRUE(f.core->IsFirstSession());
    EXPECT_EQ(f.core->Level(), 0);
    EXPECT_FLOAT_EQ(f.core->GameMoney(), 0);
    EXPECT_FALSE(f.Store().HasKey("WaveIndex"));
}

// The wipe is a debug action: the first call only arms it, a second one within the window deletes every
// stored value and the session record with its middle-of-game flag; one after the window arms again.
TEST(Session, WipingTheSaveDataNeedsAConfirmingSecondCall) {
    CoreFixture f;
    f.AddManagers(true, false);
    f.core->wipeConfirmSeconds = 2;
    f.core->EarnMoney(50);
    ASSERT_TRUE(Helpers::Utils::SaveJson(Managers::SaveKeys::SessionRecordFile, {{"IsMiddleOfGame", true}}));
    const std::filesystem::path record = Helpers::Utils::SaveFilePath(Managers::SaveKeys::SessionRecordFile);
    ASSERT_TRUE(std::filesystem::exists(record));

    f.core->WipeSaveData();
    EXPECT_TRUE(f.tw.HasWarning("Wiping every saved value: call again within 2 seconds to confirm"));
    f.tw.StepSeconds(2.5);
    f.core->WipeSaveData();  // too late: this one arms again
    EXPECT_FLOAT_EQ(f.core->GameMoney(), 50);
    EXPECT_TRUE(std::filesystem::exists(record));

    f.tw.StepSeconds(1);
    f.core->WipeSaveData();
    EXPECT_FLOAT_EQ(f.core->GameMoney(), 0);
    EXPECT_FALSE(std::filesystem::exists(record));
    EXPECT_TRUE(f.tw.HasInfo("Save data cleared!"));
}

// Outside a game the restart is the plain reload; the launch option --autostart turns autoStart on.
TEST(Session, RestartOutsideAGameReloadsAndAutostartStartsByItself) {
    CoreFixture f;
    f.tw.world.Service<engine::LaunchOptions>().values["autostart"] = "true";
    f.AddManagers(true, false);
    EXPECT_TRUE(f.core->autoStart);
    int ended = 0, restarted = 0;
    engine::ScopedConnection a = f.actions->OnGameEnded.Connect([&] { ++ended; });
    engine::ScopedConnection b = f.actions->OnGameRestarted.Connect([&] { ++restarted; });
    f.tw.Step(3);
    EXPECT_TRUE(f.core->IsGameStarted());
    f.core->LostGame();
    ended = 0;
    f.core->RestartLevel();
    EXPECT_EQ(ended, 0) << "no game to end";
    EXPECT_EQ(restarted, 1);
    f.tw.Step(2);
    EXPECT_TRUE(f.core->IsGameStarted()) << "autoStart starts the restarted level";
}

TEST(Session, WithoutAutoSaveTheStoreIsWipedAtDestruction) {
    CoreFixture f;
    f.AddManagers();
    f.core->autoSave = false;
    f.core->EarnMoney(7);
    f.tw.world.DestroyNow(f.core->Owner());
    EXPECT_FALSE(f.Store().HasKey("main_money"));
}

TEST(Session, StatsFormatAndColour) {
    CoreFixture f;
    f.AddManagers();
    EXPECT_TRUE(std::isinf(f.core->FPS()));
    std::string before = f.core->GetStats();
    EXPECT_NE(before.find("Game Started: False\n"), std::string::npos);
    EXPECT_NE(before.find("0.0 ms.<color=green>  ("), std::string::npos) << before;

    for (int i = 0; i < 200; ++i) f.tw.Step(1, 0.025);  // 40 fps: orange
    std::string stats = f.core->GetStats();
    EXPECT_EQ(stats.rfind("v ", 0), 0u);
    EXPECT_NE(stats.find("Game Started: True\n25.0 ms.<color=orange>  (40 fps)</color>"), std::string::npos) << stats;
}

TEST(Session, InputIsGatedToGameplay) {
    CoreFixture f;
    auto* touch = f.tw.CreateWith<engine::input::TouchInput>("TouchInput");
    f.actions = f.tw.CreateWith<Managers::ActionManager>("ActionManager");
    auto& o = f.tw.Create("CoreManager");
    {
        engine::World::CreationBatch batch(f.tw.world);
        f.core = o.AddComponent<CoreManager>();
        f.core->allowInputOnlyInGameplay = true;
        f.core->autoStart = false;
    }
    EXPECT_FALSE(touch->Enabled());
    f.core->StartGame();
    EXPECT_TRUE(touch->Enabled());
    f.core->WinGame();
    EXPECT_FALSE(touch->Enabled());
}

TEST(Session, MissingTouchInputIsAnErrorAndGatingIsSkipped) {
    CoreFixture f;
    f.AddManagers(/*touch=*/false, /*autoStart=*/false);
    EXPECT_EQ(f.tw.ErrorCount(), 1);
    f.core->allowInputOnlyInGameplay = true;
    f.core->StartGame();
    EXPECT_TRUE(f.core->IsGameStarted());
}
