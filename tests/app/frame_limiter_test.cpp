// The window loop's pacing, on a clock the test moves: no real time passes.
#include <vector>

#include <gtest/gtest.h>

#include "app/frame_limiter.h"

using namespace std::chrono_literals;
using vxapp::FrameLimiter;

namespace {

/// A fake clock: frames "work" by moving it on, and the limiter's sleeps move it too (by `oversleep`
/// more than asked, as a real sleep may).
struct FakeLoop {
    FrameLimiter::Clock::time_point now{};
    FrameLimiter::Clock::duration oversleep{};
    std::vector<FrameLimiter::Clock::duration> sleeps;
    FrameLimiter limiter{60, [this] { return now; }, [this](FrameLimiter::Clock::duration d) {
                             sleeps.push_back(d);
                             now += d + oversleep;
                         }};

    /// Runs frames of the given work lengths, each followed by the limiter's wait.
    void Frames(std::initializer_list<FrameLimiter::Clock::duration> work) {
        for (auto w : work) {
            now += w;
            limiter.Wait();
        }
    }
};

}  // namespace

TEST(FrameLimiter, SleepsOutTheRestOfEachPeriodAndKeepsTheRateDespiteOversleeping) {
    for (auto oversleep : {FrameLimiter::Clock::duration(0), FrameLimiter::Clock::duration(300us)}) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::microseconds>(oversleep).count());
        FakeLoop loop;
        loop.oversleep = oversleep;
        const auto start = loop.now;
        for (int i = 0; i < 60; ++i) loop.Frames({4ms});
        ASSERT_EQ(loop.sleeps.size(), 60u);
        EXPECT_NEAR(std::chrono::duration<double>(loop.sleeps[0]).count(), 1.0 / 60 - 0.004, 1e-6);
        // 60 frames take one second: a long sleep shortens the next one instead of adding up.
        EXPECT_NEAR(std::chrono::duration<double>(loop.now - start).count(), 1.0, 0.001);
    }
}

TEST(FrameLimiter, AFrameOverItsPeriodIsFollowedAtOnceWithoutABurstToCatchUp) {
    FakeLoop loop;
    loop.Frames({30ms});
    EXPECT_TRUE(loop.sleeps.empty());
    loop.Frames({4ms, 4ms});
    ASSERT_EQ(loop.sleeps.size(), 2u);
    // Each following frame still gets a whole period of its own.
    for (auto slept : loop.sleeps) EXPECT_NEAR(std::chrono::duration<double>(slept).count(), 1.0 / 60 - 0.004, 1e-6);
}

TEST(FrameLimiter, ALoweredRateTakesOverFromTheNextPeriod) {
    FakeLoop loop;
    loop.Frames({4ms});
    loop.limiter.SetFrameRate(30);
    EXPECT_EQ(loop.limiter.FrameRate(), 30);
    loop.Frames({4ms});  // ends the period begun at 60 per second
    const auto start = loop.now;
    for (int i = 0; i < 30; ++i) loop.Frames({4ms});
    EXPECT_NEAR(std::chrono::duration<double>(loop.now - start).count(), 1.0, 0.001);  // 30 frames, one second
}
