#include "app/frame_limiter.h"

#include <thread>

namespace vxapp {

FrameLimiter::FrameLimiter(double framesPerSecond, NowFn now, SleepFn sleep)
    : _now(now ? std::move(now) : NowFn([] { return Clock::now(); })),
      _sleep(sleep ? std::move(sleep) : SleepFn([](Clock::duration d) { std::this_thread::sleep_for(d); })),
      _rate(framesPerSecond),
      _period(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond))),
      _periodEnd(_now() + _period) {}

void FrameLimiter::SetFrameRate(double framesPerSecond) {
    _rate = framesPerSecond;
    _period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / framesPerSecond));
}

void FrameLimiter::Wait() {
    const Clock::time_point now = _now();
    if (now >= _periodEnd) {
        _periodEnd = now + _period;
        return;
    }
    _sleep(_periodEnd - now);
    // From the planned end, not from when the sleep returned: oversleeping shortens the next wait
    // instead of slowing the rate.
    _periodEnd += _period;
}

}  // namespace vxapp
