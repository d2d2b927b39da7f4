// Pausing stops game time and resuming restores it; losing the focus pauses; the pause menu's restart
// plays the level again without touching what is stored.
#include <gtest/gtest.h>

#include "engine/store/settings_store.h"
#include "tests/game/screens/screens_fixture.h"

using vxtest::ScreensFixture;

TEST(Pause, PausingStopsGameTimeAndResumingRestoresTheScaleInForce) {
    ScreensFixture f;
    int paused = 0, resumed = 0;
    engine::ScopedConnection a = f.Count(f.pause->OnGamePaused, paused);
    engine::ScopedConnection b = f.Count(f.pause->OnGameResumed, resumed);
    f.Tap(ScreensFixture::kEmpty);
    ASSERT_TRUE(f.pauseButton->Owner().ActiveSelf()) << "the pause button shows while a game runs";
    engine::Time& time = f.tw.world.GetTime();
    time.SetTimeScale(0.5f);  // a slow motion in force

    f.Tap(ScreensFixture::kPauseButton);
    EXPECT_TRUE(f.pause->IsPaused());
    EXPECT_TRUE(f.pauseMenu->ActiveSelf());
    EXPECT_FALSE(f.pauseButton->Owner().ActiveSelf());
    EXPECT_EQ(f.manager->ShownScreens(), (std::vector<std::string>{"InGameScreen", "PauseScreen"}));
    const double frozen = time.GameTimeExact();
    f.tw.StepSeconds(1);
    EXPECT_EQ(time.GameTimeExact(), frozen);

    f.Tap(ScreensFixture::kEmpty);  // the dim backdrop
    EXPECT_FALSE(f.pause->IsPaused());
    EXPECT_FLOAT_EQ(time.TimeScale(), 0.5f);
    EXPECT_FALSE(f.pauseMenu->ActiveSelf());
    EXPECT_TRUE(f.pauseButton->Owner().ActiveSelf());
    f.tw.Step();
    EXPECT_GT(time.GameTimeExact(), frozen);
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(resumed, 1);
}

TEST(Pause, LosingTheFocusPausesARunningGameAndTheMenuStaysWhenItReturns) {
    ScreensFixture f;
    f.input.InjectFocus(false);
    f.tw.Step();
    EXPECT_FALSE(f.pause->IsPaused()) << "nothing to pause on the start screen";
    f.input.InjectFocus(true);

    f.Tap(ScreensFixture::kEmpty);
    f.input.InjectFocus(false);
    f.tw.Step();
    EXPECT_TRUE(f.pause->IsPaused());
    EXPECT_FLOAT_EQ(f.tw.world.GetTime().TimeScale(), 0);
    f.input.InjectFocus(true);
    f.tw.StepSeconds(1);
    EXPECT_TRUE(f.pause->IsPaused());
    EXPECT_TRUE(f.pauseMenu->ActiveSelf());
}

TEST(Pause, RestartPlaysTheLevelAgainAndKeepsWhatIsStored) {
    ScreensFixture f;
    int won = 0, lost = 0, ended = 0, loaded = 0;
    engine::ScopedConnection a = f.Count(f.actions->OnGameWin, won);
    engine::ScopedConnection b = f.Count(f.actions->OnGameLost, lost);
    engine::ScopedConnection c = f.Count(f.actions->OnGameEnded, ended);
    engine::ScopedConnection d = f.Count(f.actions->OnNewLevelLoaded, loaded);
    f.core->SetLevel(2);
    f.core->EarnMoney(120);
    auto& store = f.tw.world.Service<engine::SettingsStore>();
    store.SetInt("car_level", 3);
    f.Tap(ScreensFixture::kEmpty);
    f.pause->PauseGame();
    loaded = 0;

    f.pause->RestartGame();
    EXPECT_FALSE(f.pause->IsPaused());
    EXPECT_FLOAT_EQ(f.tw.world.GetTime().TimeScale(), 1);
    EXPECT_FALSE(f.core->IsGameStarted());
    EXPECT_EQ(won + lost, 0) << "neither won nor lost";
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(f.start->IsActive());
    EXPECT_FALSE(f.inGame->IsActive());
    EXPECT_FALSE(f.pauseButton->Owner().ActiveSelf());
    EXPECT_EQ(f.core->Level(), 2);
    EXPECT_FLOAT_EQ(f.core->GameMoney(), 120);
    EXPECT_EQ(store.GetInt("car_level", 0), 3);
    EXPECT_TRUE(f.tw.HasInfo("Level restarted"));
    EXPECT_EQ(f.tw.ErrorCount(), 0);

    f.Tap(ScreensFixture::kEmpty);
    EXPECT_TRUE(f.core->IsGameStarted()) << "the reloaded level starts with a tap";
}

TEST(Pause, TheBackKeyPausesARunningGameAndResumesAPausedOne) {
    ScreensFixture f;
    auto back = [&] {
        f.input.InjectKey("AC Back", true);
        f.input.InjectKey("AC Back", false);
        f.tw.Step();
    };
    back();
    EXPECT_FALSE(f.pause->IsPaused()) << "nothing to pause on the start screen";
    f.Tap(ScreensFixture::kEmpty);
    back();
    EXPECT_TRUE(f.pause->IsPaused());
    EXPECT_TRUE(f.pauseMenu->ActiveSelf());
    f.input.InjectKey("escape", true);  // a desktop's back key, in any case
    f.tw.Step();
    EXPECT_FALSE(f.pause->IsPaused());
    EXPECT_FLOAT_EQ(f.tw.world.GetTime().TimeScale(), 1);
}
