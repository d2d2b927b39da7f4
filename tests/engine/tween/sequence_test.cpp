#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/tween_manager.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace engine::tween;

namespace {

struct SequenceTest : ::testing::Test {
    vxtest::TestWorld tw;
    TweenManager& tm = tw.world.Service<TweenManager>();
    std::vector<std::string> order;
    void Seconds(double s) { tw.StepSeconds(s, 0.1); }
    Tween Linear(float& v, float end, float duration, std::string name) {
        return tm.To(v, end, duration).SetEase(Ease::Linear).OnComplete([this, name] { order.push_back(name); });
    }
};

TEST_F(SequenceTest, AppendPlaysAfterAndJoinPlaysTogether) {
    float x = 0, y = 0;
    Sequence seq = tm.NewSequence();
    seq.Append(Linear(x, 1, 1, "a"))
        .Append(Linear(x, 3, 1, "b"))  // starts where "a" ended
        .Join(Linear(y, 2, 0.5f, "c"))
        .AppendCallback([this] { order.push_back("callback"); });
    seq.OnComplete([this] { order.push_back("sequence"); });

    Seconds(0.5);
    EXPECT_NEAR(x, 0.5f, 1e-3);
    EXPECT_EQ(y, 0.f);
    Seconds(1);
    EXPECT_NEAR(x, 2.f, 1e-3);
    EXPECT_EQ(y, 2.f);
    EXPECT_TRUE(seq.IsActive());
    Seconds(0.5);
    EXPECT_EQ(x, 3.f);
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(order, (std::vector<std::string>{"a", "c", "b", "callback", "sequence"}));
    Seconds(1);
    EXPECT_EQ(order.size(), 5u);
}

TEST_F(SequenceTest, IntervalsDelaysAndTheSequenceClock) {
    float x = 0;
    tw.world.GetTime().SetTimeScale(0);
    Sequence seq = tm.NewSequence();
    seq.AppendInterval(0.5f).Append(Linear(x, 4, 1, "a").SetDelay(0.5f));
    seq.SetUnscaled();  // the sequence's clock drives its parts
    Seconds(1);
    EXPECT_EQ(x, 0.f);
    Seconds(0.5);
    EXPECT_NEAR(x, 2.f, 1e-3);
    Seconds(0.5);
    EXPECT_EQ(x, 4.f);
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, CompleteByIdSettlesEveryPartInOrder) {
    float x = 0, y = 0;
    Sequence seq = tm.NewSequence();
    seq.Append(Linear(x, 1, 1, "a")).Join(Linear(y, 5, 1, "b")).Append(Linear(x, 0, 1, "back"));
    seq.AppendCallback([this] { order.push_back("callback"); });
    seq.SetId("OutlineTween3");
    Seconds(0.3);
    EXPECT_EQ(tm.Complete("OutlineTween3"), 1);
    EXPECT_EQ(x, 0.f);
    EXPECT_EQ(y, 5.f);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "back", "callback"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(SequenceTest, KilledSequenceStopsItsParts) {
    float x = 0;
    Sequence seq = tm.NewSequence();
    Tween part = Linear(x, 1, 1, "a");
    seq.Append(part).AppendCallback([this] { order.push_back("callback"); });
    Seconds(0.5);
    seq.Kill();
    const float stopped = x;
    Seconds(1);
    EXPECT_EQ(x, stopped);
    EXPECT_FALSE(part.IsActive());
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(tm.ActiveCount(), 0u);
}

TEST_F(SequenceTest, AStartedTweenCannotJoinASequence) {
    float x = 0;
    Tween running = tm.To(x, 1.f, 1.f);
    Seconds(0.2);
    Sequence seq = tm.NewSequence();
    seq.Append(running);
    EXPECT_TRUE(tw.log->HasContaining(LogLevel::Error, "sequence"));
    EXPECT_TRUE(running.IsActive());  // left alone, still on its own clock
    Seconds(1);
    EXPECT_EQ(x, 1.f);
}

}  // namespace
