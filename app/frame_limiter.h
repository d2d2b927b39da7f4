#pragma once
#include <chrono>
#include <functional>

namespace vxapp {

/// Keeps a loop at a target frame rate by sleeping out what is left of each frame's period, for a
/// window whose presenting does not wait for the display (no vsync). A frame that runs over its period
/// is followed at once, and the next period starts from there: late frames are not caught up in a burst.
class FrameLimiter {
public:
    using Clock = std::chrono::steady_clock;
    using NowFn = std::function<Clock::time_point()>;
    using SleepFn = std::function<void(Clock::duration)>;

    /// [Limits: framesPerSecond > 0] The clock and the sleep are the real ones unless a test gives its own.
    explicit FrameLimiter(double framesPerSecond, NowFn now = {}, SleepFn sleep = {});

    /// Call once per frame, after presenting it: sleeps until the frame's period is over.
    void Wait();
    Clock::duration Period() const { return _period; }
    /// A new rate from the next period on. [Limits: framesPerSecond > 0]
    void SetFrameRate(double framesPerSecond);
    double FrameRate() const { return _rate; }

private:
    NowFn _now;
    SleepFn _sleep;
    double _rate;
    Clock::duration _period;
    Clock::time_point _periodEnd;
};

}  // namespace vxapp
