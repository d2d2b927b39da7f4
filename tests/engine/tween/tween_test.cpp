#include <gtest/gtest.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween_manager.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace engine::tween;

namespace {

constexpr double kTenth = 0.1;  // frame length for tests that read values at round times

struct TweenTest : ::testing::Test {
    vxtest::TestWorld tw;
    TweenManager& tm = tw.world.Service<TweenManager>();
    void Seconds(double s, double frame = kTenth) { tw.StepSeconds(s, frame); }
};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (int e = 0; e <= static_cast<int>(Ease::InOutBack); ++e) {
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(e), 0), 0) << e;
        EXPECT_FLOAT_EQ(Evaluate(static_cast<Ease>(e), 1), 1) << e;
    }
    EXPECT_FLOAT_EQ(Evaluate(Ease::InOutSine, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_GT(Evaluate(Ease::OutBack, 0.7f), 1.f);  // overshoots before settling
}

struct EaseCase {
    Ease ease;
    float atQuarter;
    float atHalf;
};

TEST_F(TweenTest, ValueAtStartMiddleAndEndFollowsTheEase) {
    for (EaseCase c : {EaseCase{Ease::Linear, 2.5f, 5.f}, EaseCase{Ease::OutQuad, 4.375f, 7.5f}}) {
        float x = 0;
        int completes = 0;
        Tween t = tm.To(x, 10.f, 1.f).SetEase(c.ease).OnComplete([&] { ++completes; });
        EXPECT_EQ(x, 0.f);
        Seconds(0.25, 0.05);
        EXPECT_NEAR(x, c.atQuarter, 1e-3);
        Seconds(0.25, 0.05);
        EXPECT_NEAR(x, c.atHalf, 1e-3);
        Seconds(0.5, 0.05);
        EXPECT_EQ(x, 10.f);
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(t.IsActive());
        Seconds(0.5);
        EXPECT_EQ(completes, 1);
    }
}

TEST_F(TweenTest, DelayWaitsAndTheStartValueIsReadWhenTheDelayEnds) {
    float x = 0;
    int steps = 0;
    tm.To(x, 10.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f).OnStep([&] { ++steps; });
    Seconds(0.3);
    EXPECT_EQ(x, 0.f);
    EXPECT_EQ(steps, 0);
    x = 4;  // moved by something else during the delay: the tween starts from here
    Seconds(0.7);
    EXPECT_NEAR(x, 7.f, 1e-3);
    Seconds(0.5);
    EXPECT_EQ(x, 10.f);
    EXPECT_EQ(steps, 11);  // one per frame from the end of the delay (its start value) to the end
}

TEST_F(TweenTest, KillAndCompleteById) {
    float a = 0, b = 0, c = 0, d = 0;
    int aDone = 0, bDone = 0, cDone = 0, dDone = 0;
    tm.To(a, 10.f, 1.f).SetId("flash").OnComplete([&] { ++aDone; });
    tm.To(b, 10.f, 1.f).SetId(7).OnComplete([&] { ++bDone; });
    tm.To(c, 10.f, 1.f).SetId("7").OnComplete([&] { ++cDone; });
    Tween dt = tm.To(d, 10.f, 1.f).SetId(7).OnComplete([&] { ++dDone; });
    Seconds(0.5);
    const float aMid = a;

    EXPECT_EQ(tm.Kill("flash"), 1);
    EXPECT_EQ(tm.Complete(7, /*withCallbacks*/ true), 2);
    EXPECT_FALSE(dt.IsActive());
    EXPECT_EQ(b, 10.f);
    EXPECT_EQ(d, 10.f);
    EXPECT_EQ(bDone, 1);
    EXPECT_TRUE(tm.IsTweening("7"));  // a text id never matches a number
    EXPECT_FALSE(tm.IsTweening(7));

    Seconds(1);
    EXPECT_EQ(a, aMid);  // killed where it stood
    EXPECT_EQ(aDone, 0);
    EXPECT_EQ(bDone, 1);
    EXPECT_EQ(dDone, 1);
    EXPECT_EQ(c, 10.f);
    EXPECT_EQ(cDone, 1);
}

TEST_F(TweenTest, CompleteWithoutCallbacksAndKillWithComplete) {
    float a = 0, b = 0;
    int aDone = 0, bDone = 0;
    Tween ta = tm.To(a, 5.f, 1.f).OnComplete([&] { ++aDone; });
    Tween tb = tm.To(b, 5.f, 1.f).OnComplete([&] { ++bDone; });
    Seconds(0.2);
    ta.Complete(/*withCallbacks*/ false);
    tb.Kill(/*complete*/ true);
    EXPECT_EQ(a, 5.f);
    EXPECT_EQ(b, 5.f);
    EXPECT_EQ(aDone, 0);
    EXPECT_EQ(bDone, 1);
    tb.Complete();  // over already: nothing happens
    Seconds(1);
    EXPECT_EQ(bDone, 1);
    EXPECT_EQ(tm.ActiveCount(), 0u);
}

TEST_F(TweenTest, CompleteBeforeTheDelayEndsStillReachesTheEnd) {
    float x = 3;
    int done = 0;
    tm.To(x, 8.f, 1.f).SetDelay(2).SetId("late").OnComplete([&] { ++done; });
    EXPECT_EQ(tm.Complete("late"), 1);
    EXPECT_EQ(x, 8.f);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, SpeedBasedDurationIsDistanceOverSpeed) {
    float x = 2;
    bool done = false;
    // 6 units at 3 units per second: two seconds.
    tm.To(x, 8.f, 3.f).SetSpeedBased().SetEase(Ease::Linear).OnComplete([&] { done = true; });
    Seconds(1);
    EXPECT_NEAR(x, 5.f, 1e-3);
    Seconds(0.9);
    EXPECT_FALSE(done);
    Seconds(0.1);
    EXPECT_TRUE(done);
    EXPECT_EQ(x, 8.f);

    SceneObject& o = tw.Create("mover");
    DoMove(o.GetTransform(), Vec3(0, 0, 10), 20.f).SetSpeedBased().SetEase(Ease::Linear);
    Seconds(0.2);  // 10 units at 20 per second: half a second in all
    EXPECT_NEAR(o.GetTransform().Position().z, 4.f, 1e-3);
}

TEST_F(TweenTest, UnscaledTweenAdvancesUnderTimeScaleZero) {
    tw.world.GetTime().SetTimeScale(0);
    float scaled = 0, unscaled = 0;
    tm.To(scaled, 10.f, 1.f).SetEase(Ease::Linear);
    tm.To(unscaled, 10.f, 1.f).SetEase(Ease::Linear).SetUnscaled();
    Seconds(0.5);
    EXPECT_EQ(scaled, 0.f);
    EXPECT_NEAR(unscaled, 5.f, 1e-3);
    tw.world.GetTime().SetTimeScale(1);
    Seconds(0.5);
    EXPECT_NEAR(scaled, 5.f, 1e-3);
    EXPECT_EQ(unscaled, 10.f);
}

struct DelayedCase {
    float timeScale;
    bool unscaled;
    int frame;  // at 60 frames per second
};

TEST_F(TweenTest, DelayedCallFiresOnceOnTheRightFrame) {
    for (DelayedCase c : {DelayedCase{1, false, 30}, DelayedCase{0.5f, false, 60}, DelayedCase{0.5f, true, 30}}) {
        tw.world.GetTime().SetTimeScale(c.timeScale);
        const auto start = tw.world.GetTime().FrameCount();
        std::vector<std::int64_t> fired;
        tm.DelayedCall(0.5f, [&] { fired.push_back(tw.world.GetTime().FrameCount() - start); }, c.unscaled);
        tw.Step(c.frame - 1);
        EXPECT_TRUE(fired.empty()) << c.timeScale << " " << c.unscaled;
        tw.Step(1);
        tw.Step(90);
        ASSERT_EQ(fired.size(), 1u);
        EXPECT_EQ(fired[0], c.frame);
    }
}

TEST_F(TweenTest, DelayedCallCanBeKilledById) {
    int calls = 0;
    tm.DelayedCall(0.2f, [&] { ++calls; }).SetId("retry");
    EXPECT_EQ(tm.Kill("retry"), 1);
    Seconds(1);
    EXPECT_EQ(calls, 0);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
    float restart = 0, yoyo = 0;
    int done = 0;
    tm.To(restart, 10.f, 1.f).SetEase(Ease::Linear).SetLoops(3);
    tm.To(yoyo, 10.f, 1.f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++done; });
    Seconds(1.5);
    EXPECT_NEAR(restart, 5.f, 1e-3);
    EXPECT_NEAR(yoyo, 5.f, 1e-3);  // on its way back
    Seconds(0.3);
    EXPECT_NEAR(restart, 8.f, 1e-3);
    EXPECT_NEAR(yoyo, 2.f, 1e-3);
    Seconds(0.2);
    EXPECT_EQ(yoyo, 0.f);
    EXPECT_EQ(done, 1);
    Seconds(1);
    EXPECT_EQ(restart, 10.f);
}

TEST_F(TweenTest, KillAndCompleteByTargetTouchOnlyThatObject) {
    SceneObject& a = tw.Create("a");
    SceneObject& b = tw.Create("b");
    DoMove(a.GetTransform(), Vec3(4, 0, 0), 1);
    DoScale(a.GetTransform(), 3.f, 1);
    DoMove(b.GetTransform(), Vec3(4, 0, 0), 1);
    Seconds(0.5);
    EXPECT_TRUE(tm.IsTweening(a));
    EXPECT_EQ(DoComplete(a.GetTransform()), 2);
    EXPECT_EQ(a.GetTransform().Position(), Vec3(4, 0, 0));
    EXPECT_EQ(a.GetTransform().LocalScale(), Vec3(3));
    EXPECT_FALSE(tm.IsTweening(a));
    EXPECT_TRUE(tm.IsTweening(b));
    const Vec3 bMid = b.GetTransform().Position();
    EXPECT_EQ(DoKill(b.GetTransform()), 1);
    Seconds(1);
    EXPECT_EQ(b.GetTransform().Position(), bMid);
}

TEST_F(TweenTest, DestroyedTargetStopsTheTweenSilently) {
    SceneObject& o = tw.Create("doomed");
    Ref<SceneObject> ref(&o);
    int done = 0, steps = 0;
    Tween t = DoMove(o.GetTransform(), Vec3(10, 0, 0), 1).OnComplete([&] { ++done; }).OnStep([&] { ++steps; });
    Tween s = DoScale(o.GetTransform(), 2.f, 1);
    Seconds(0.3);
    const int stepsBefore = steps;
    tw.world.Destroy(o);  // memory goes at the end of this frame; the tweens must not touch it after
    Seconds(1);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(t.IsActive());
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(done, 0);
    EXPECT_LE(steps, stepsBefore + 1);
    EXPECT_EQ(tm.ActiveCount(), 0u);
    t.Complete();  // a handle outliving its target is harmless
    EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, CallbacksMayStartAndKillTweens) {
    float x = 0;
    Tween second;
    tm.To(x, 1.f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
        second = tm.To(x, 0.f, 0.5f).SetEase(Ease::Linear).SetId("back");
    });
    float y = 0;
    tm.To(y, 1.f, 0.2f).OnComplete([&] { tm.Kill("nothing"); });
    Seconds(0.5);
    EXPECT_EQ(x, 1.f);
    EXPECT_TRUE(second.IsActive());
    Seconds(0.5);
    EXPECT_EQ(x, 0.f);
    EXPECT_FALSE(second.IsActive());
}

TEST_F(TweenTest, RotationsAndColoursOverGetterAndSetter) {
    SceneObject& o = tw.Create("turner");
    DoLocalRotate(o.GetTransform(), Vec3(0, 90, 0), 1).SetEase(Ease::Linear);
    Color c = Color::Black();
    tm.To<Color>([&] { return c; }, [&](Color v) { c = v; }, Color::White(), 1).SetEase(Ease::Linear);
    Seconds(0.5);
    EXPECT_NEAR(math::Angle(o.GetTransform().Forward(), math::Forward), 45.f, 0.1f);
    EXPECT_NEAR(c.r, 0.5f, 1e-3);
    Seconds(0.5);
    EXPECT_NEAR(math::Angle(o.GetTransform().Forward(), math::Right), 0.f, 0.1f);
    EXPECT_EQ(c, Color::White());
}

}  // namespace
