/*
 * Checks how coroutines on a component are started, resumed and ended while the test steps the
 * world. StartRoutine runs a routine up to its first wait; later frames or elapsed time resume it,
 * and Stop, or an owner that is deactivated or destroyed, ends it. Waiter records progress in
 * plain members, which the tests read between steps.
 */
#include <gtest/gtest.h>

#include "tests/support/test_world.h"

using namespace engine;

namespace {

struct Waiter : Component {
    int steps = 0;
    bool gameDone = false, realDone = false, childDone = false, afterChild = false;
    Routine WaitGame(float s) {
        co_await WaitSeconds{s};
        gameDone = true;
    }
    Routine WaitReal(float s) {
        co_await WaitRealSeconds{s};
        realDone = true;
    }
    Routine Forever() {
        for (;;) {
            ++steps;
            co_await NextFrame{};
        }
    }
    Routine Child() {
        co_await NextFrame{};
        co_await NextFrame{};
        childDone = true;
    }
    Routine Parent() {
        co_await Child();
        // Copies childDone rather than setting true, so the flag proves that the child had
        // finished before the parent went on.
        afterChild = childDone;
    }
};

TEST(RoutineTest, GameTimeWaitsFollowTheTimeScaleAndRealTimeWaitsDoNot) {
    vxtest::TestWorld tw;
    tw.world.GetTime().SetTimeScale(0.5f);
    auto* w = tw.CreateWith<Waiter>("w");
    w->StartRoutine(w->WaitGame(1.f));
    w->StartRoutine(w->WaitReal(1.f));
    // At scale 0.5 this is 0.525 s of game time; the next second brings it to 1.025 s, just past
    // the wait.
    tw.StepSeconds(1.05);
    EXPECT_TRUE(w->realDone);
    EXPECT_FALSE(w->gameDone);  // only half a second of game time has passed
    tw.StepSeconds(1.0);
    EXPECT_TRUE(w->gameDone);
}

TEST(RoutineTest, RoutinesEndWithTheirObjectAndCanBeStopped) {
    vxtest::TestWorld tw;
    auto* w = tw.CreateWith<Waiter>("w");
    RoutineHandle h = w->StartRoutine(w->Forever());
    EXPECT_EQ(w->steps, 1);  // runs at once to its first wait
    tw.Step(3);
    EXPECT_EQ(w->steps, 4);
    w->Owner().SetActive(false);
    tw.Step(3);
    EXPECT_EQ(w->steps, 4);
    EXPECT_FALSE(h.Running());
    // Waking the object does not revive the old routine: the fifth step comes from the first run
    // of h2, which is stopped before a frame passes.
    w->Owner().SetActive(true);
    RoutineHandle h2 = w->StartRoutine(w->Forever());
    h2.Stop();
    tw.Step(2);
    EXPECT_EQ(w->steps, 5);
    w->StartRoutine(w->Forever());
    tw.world.DestroyNow(w->Owner());
    tw.Step(2);  // the frame of a destroyed owner is never resumed
}

TEST(RoutineTest, AwaitingAChildResumesTheParentAfterIt) {
    vxtest::TestWorld tw;
    auto* w = tw.CreateWith<Waiter>("w");
    w->StartRoutine(w->Parent());
    tw.Step(4);
    EXPECT_TRUE(w->childDone);
    EXPECT_TRUE(w->afterChild);
}

TEST(RoutineTest, StartingOnAnInactiveObjectWarnsAndDoesNothing) {
    vxtest::TestWorld tw;
    auto* w = tw.CreateWith<Waiter>("sleepy");
    w->Owner().SetActive(false);
    RoutineHandle h = w->StartRoutine(w->Forever());
    EXPECT_FALSE(h.Running());
    EXPECT_EQ(w->steps, 0);
    EXPECT_TRUE(tw.HasWarning("Routine could not be started because the object 'sleepy' is inactive"));
}

}  // namespace
