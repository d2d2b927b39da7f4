// The screens over one level: which is shown when, the start tap, the end screen's delayed panels and
// buttons, and taps that must change nothing.
#include <gtest/gtest.h>

#include "game/vehicle/persistant_data.h"
#include "tests/game/screens/screens_fixture.h"

using vxtest::ScreensFixture;

namespace {

struct Shown {
    bool start, inGame, tutorial, end;
};

void ExpectShown(const ScreensFixture& f, Shown want) {
    EXPECT_EQ(f.start->IsActive(), want.start);
    EXPECT_EQ(f.inGame->IsActive(), want.inGame);
    EXPECT_EQ(f.tutorial->IsActive(), want.tutorial);
    EXPECT_EQ(f.end->IsActive(), want.end);
    // What a player sees: the screens' parts.
    EXPECT_EQ(f.start->uiObjects.front()->ActiveInHierarchy(), want.start);
    EXPECT_EQ(f.inGame->uiObjects.front()->ActiveInHierarchy(), want.inGame);
    EXPECT_EQ(f.tutorial->uiObjects.front()->ActiveInHierarchy(), want.tutorial);
    EXPECT_EQ(f.end->uiObjects.front()->ActiveInHierarchy(), want.end);
}

}  // namespace

TEST(Screens, EachScreenIsShownAndHiddenByTheSessionEvents) {
    for (bool hasTutorial : {false, true}) {
        SCOPED_TRACE(hasTutorial ? "level with a tutorial" : "level without");
        ScreensFixture f(hasTutorial);
        ExpectShown(f, {true, false, false, false});
        EXPECT_EQ(f.manager->ShownScreens(), std::vector<std::string>{"StartScreen"});

        f.Tap(ScreensFixture::kEmpty);
        ASSERT_TRUE(f.core->IsGameStarted());
        ExpectShown(f, {false, true, hasTutorial, false});

        f.core->WinGame();
        ExpectShown(f, {false, false, false, true});
        EXPECT_EQ(f.manager->ShownScreens(), std::vector<std::string>{"EndScreen"});
        EXPECT_EQ(f.tw.ErrorCount(), 0);
    }
}

// The tutorial's messages are for a running game: whichever way it ends they go, and once the
// persistent record says the tutorial is done they never come back.
TEST(Screens, TheTutorialScreenHidesWhenTheGameEndsAndStaysHiddenOnceTheTutorialIsDone) {
    for (bool lost : {false, true}) {
        SCOPED_TRACE(lost ? "lost" : "won");
        ScreensFixture f(true);
        f.Tap(ScreensFixture::kEmpty);
        ASSERT_TRUE(f.tutorial->IsActive());
        lost ? f.core->LostGame() : f.core->WinGame();
        EXPECT_FALSE(f.tutorial->IsActive());
        EXPECT_FALSE(f.tutorial->uiObjects.front()->ActiveInHierarchy());
    }
    ScreensFixture f(true);
    Vortanix::PersistantData done;
    done.TutorialDone = true;
    done.Save();
    f.Tap(ScreensFixture::kEmpty);
    ASSERT_TRUE(f.core->IsGameStarted());
    EXPECT_FALSE(f.tutorial->IsActive());
    EXPECT_FALSE(f.tutorial->uiObjects.front()->ActiveInHierarchy());
    EXPECT_EQ(f.tw.ErrorCount(), 0);
}

// The panel waits its delay in unscaled seconds, so a stopped clock does not hold it back.
TEST(EndScreen, PanelsAppearAfterTheirDelayAndTheButtonsMoveOn) {
    ScreensFixture f;
    int restarted = 0;
    engine::ScopedConnection c = f.Count(f.actions->OnGameRestarted, restarted);

    f.Tap(ScreensFixture::kEmpty);
    f.tw.world.GetTime().SetTimeScale(0);
    f.core->LostGame();
    EXPECT_TRUE(f.end->IsActive());
    f.tw.StepSeconds(f.end->panelDelay - 0.1);
    EXPECT_FALSE(f.failPanel->ActiveSelf());
    f.tw.StepSeconds(0.2);
    EXPECT_TRUE(f.failPanel->ActiveSelf());
    EXPECT_FALSE(f.winPanel->ActiveSelf());
    f.tw.world.GetTime().SetTimeScale(1);

    f.Tap(ScreensFixture::kPanelButton);  // RETRY
    EXPECT_EQ(restarted, 1);
    EXPECT_EQ(f.core->Level(), 0);
    EXPECT_FALSE(f.end->IsActive());
    EXPECT_FALSE(f.failPanel->ActiveSelf());
    EXPECT_TRUE(f.start->IsActive()) << "the level loaded again waits for its tap";

    f.Tap(ScreensFixture::kEmpty);
    f.core->WinGame();
    f.tw.StepSeconds(f.end->panelDelay + 0.1);
    ASSERT_TRUE(f.winPanel->ActiveSelf());
    f.Tap(ScreensFixture::kPanelButton);  // NEXT
    EXPECT_EQ(f.core->Level(), 1);
    EXPECT_EQ(restarted, 1);
    EXPECT_FALSE(f.end->IsActive());
    EXPECT_TRUE(f.start->IsActive());
    EXPECT_EQ(f.tw.ErrorCount(), 0);
}

// A level loaded while an end panel is still waiting hides the screen, and the panel stays hidden.
TEST(EndScreen, ALevelLoadBeforeTheDelayCancelsThePanel) {
    ScreensFixture f;
    f.Tap(ScreensFixture::kEmpty);
    f.core->WinGame();
    f.core->IncreaseLevel();
    f.tw.StepSeconds(f.end->panelDelay + 0.5);
    EXPECT_FALSE(f.end->IsActive());
    EXPECT_FALSE(f.winPanel->ActiveSelf());
}

TEST(StartScreen, TapsOverUiOrOnButtonsOfHiddenScreensChangeNothing) {
    ScreensFixture f;
    int paused = 0;
    engine::ScopedConnection c = f.Count(f.pause->OnGamePaused, paused);
    f.Tap(ScreensFixture::kMoneyPill);
    EXPECT_FALSE(f.core->IsGameStarted());
    EXPECT_TRUE(f.start->IsActive());

    // The pause button is hidden before the game runs: a tap there is a tap on the start screen.
    f.Tap(ScreensFixture::kPauseButton);
    ASSERT_TRUE(f.core->IsGameStarted());
    EXPECT_EQ(paused, 0);
    f.Tap(ScreensFixture::kPanelButton);  // where the hidden end screen has its buttons
    f.Tap(ScreensFixture::kEmpty);        // the start screen is hidden: no second start
    EXPECT_TRUE(f.core->IsGameStarted());
    EXPECT_EQ(f.core->Level(), 0);
    EXPECT_EQ(f.tw.ErrorCount(), 0) << "no \"already started\" error from a second start";
}
