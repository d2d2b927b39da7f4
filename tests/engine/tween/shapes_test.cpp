#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween_manager.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace engine::tween;

namespace {

struct PunchCase {
    float elasticity;
    bool goesBelowStart;
};

TEST(Punch, SpringsOutAndSettlesExactlyWhereItStarted) {
    for (PunchCase c : {PunchCase{1, true}, PunchCase{0, false}}) {
        vxtest::TestWorld tw;
        Transform& t = tw.Create("bar").GetTransform();
        t.SetLocalScale(Vec3(2));
        int done = 0;
        DoPunchScale(t, Vec3(0.5f), 0.5f, 10, c.elasticity).OnComplete([&] { ++done; });
        float highest = 2, lowest = 2;
        for (int i = 0; i < 30; ++i) {
            tw.Step(1, 1.0 / 120);
            highest = std::max(highest, t.LocalScale().x);
            lowest = std::min(lowest, t.LocalScale().x);
        }
        EXPECT_GT(highest, 2.3f);
        EXPECT_LE(highest, 2.5f + 1e-4f);
        EXPECT_EQ(lowest < 2 - 1e-3f, c.goesBelowStart) << c.elasticity;
        tw.Step(60, 1.0 / 120);
        EXPECT_EQ(t.LocalScale(), Vec3(2));
        EXPECT_EQ(done, 1);
    }
}

TEST(Punch, ASingleSwingPunchStillReturns) {
    vxtest::TestWorld tw;
    Transform& t = tw.Create("money").GetTransform();
    DoPunchScale(t, Vec3(0.03f), 0.5f, 1, 1);
    tw.StepSeconds(0.25, 0.05);
    EXPECT_NEAR(t.LocalScale().x, 1.03f, 1e-4);
    tw.StepSeconds(0.3, 0.05);
    EXPECT_EQ(t.LocalScale(), Vec3(1));
}

TEST(Jump, HopsAndEndsOnTheTarget) {
    vxtest::TestWorld tw;
    Transform& t = tw.Create("mine").GetTransform();
    t.SetPosition(Vec3(0, 1, 0));
    bool landed = false;
    DoJump(t, Vec3(4, 1, 2), 2, 2, 1).SetEase(Ease::Linear).OnComplete([&] { landed = true; });
    tw.StepSeconds(0.25, 0.05);  // top of the first hop
    EXPECT_NEAR(t.Position().y, 3.f, 1e-3);
    EXPECT_NEAR(t.Position().x, 1.f, 1e-3);
    tw.StepSeconds(0.25, 0.05);  // down between the hops
    EXPECT_NEAR(t.Position().y, 1.f, 1e-3);
    tw.StepSeconds(0.5, 0.05);
    EXPECT_TRUE(landed);
    EXPECT_EQ(t.Position(), Vec3(4, 1, 2));
}

}  // namespace
