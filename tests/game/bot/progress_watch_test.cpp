// The scripted player's sense that the hunt for the last enemies has stalled.
#include "game/bot/progress_watch.h"

#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

using Vortanix::Bot::ProgressWatch;
using Sight = ProgressWatch::Sight;

// Limits: 3 enemies or fewer, 8 s without progress, 2 s on the car, 2 units nearer, 0.5 health.
ProgressWatch::Limits Limits() { return {3, 8, 2, 2, 0.5f}; }

/// The second (looking every half second from 0) at which the watch first says stalled, -1 for never
/// within `seconds`.
double FirstStall(const std::function<Sight(double)>& seen, double seconds = 30) {
    ProgressWatch watch(Limits());
    for (double t = 0; t <= seconds; t += 0.5)
        if (watch.Stalled(t, seen(t))) return t;
    return -1;
}

TEST(ProgressWatchTest, StallsOnlyWhenNothingHappensToTheLastFew) {
    struct Case {
        std::string name;
        std::function<Sight(double)> seen;
        double expected;
    };
    const Case cases[] = {
        // Circling at a fixed distance: 8 s after the first look.
        {"circling", [](double) { return Sight{2, 100, 10, false}; }, 8},
        // Creeping along with the target under the car (the car on a roof): 2 s.
        {"sat on", [](double) { return Sight{1, 50, 0.4f, true}; }, 2},
        // Against the car but hurt every look: never.
        {"sawing it down", [](double t) { return Sight{1, 100 - static_cast<float>(t), 1, true}; }, -1},
        // Closing in on it from afar: progress until it is last 2 units nearer at 17.5 s, stalled 8 s later.
        {"closing in", [](double t) { return Sight{1, 50, std::max(20.f - static_cast<float>(t), 2.f), false}; }, 25.5},
        // Nearer by less than the step each time still adds up: a unit every 3 s is 2 within 8 s.
        {"slowly nearer", [](double t) { return Sight{1, 50, 30 - static_cast<float>(t) / 3, false}; }, -1},
        // Regeneration is no harm done, and a drop of less than the mark is not either.
        {"regenerating", [](double t) { return Sight{1, 50 + static_cast<float>(t), 5, false}; }, 8},
        // A kill every 6 s restarts the watch each time (3, 2, 1 left), then the last one sits unhunted.
        {"kills", [](double t) { return Sight{std::max(3 - static_cast<int>(t / 6), 1), 50, 5, false}; }, 20},
        // Many left: the crowd logic plays, not the watch.
        {"many left", [](double) { return Sight{4, 100, 10, false}; }, -1},
        {"none left", [](double) { return Sight{0, 0, 0, false}; }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(FirstStall(c.seen), c.expected);
    }
}

// After it says stalled the watch starts afresh: a car still stuck is told again a full period later.
TEST(ProgressWatchTest, StartsAfreshAfterAStallAndARestart) {
    ProgressWatch watch(Limits());
    const Sight stuck{1, 50, 10, false};
    EXPECT_FALSE(watch.Stalled(0, stuck));
    EXPECT_TRUE(watch.Stalled(8, stuck));
    EXPECT_FALSE(watch.Stalled(9, stuck));
    EXPECT_FALSE(watch.Stalled(16, stuck));
    EXPECT_TRUE(watch.Stalled(17, stuck));
    watch.Restart();
    EXPECT_FALSE(watch.Stalled(30, stuck));
    EXPECT_FALSE(watch.Stalled(37.5, stuck));
    EXPECT_TRUE(watch.Stalled(38, stuck));
}

}  // namespace
