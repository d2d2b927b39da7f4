#include <gtest/gtest.h>

#include "tests/engine/animation/animation_test_rig.h"

using animtest::Rig;

namespace {

// The looping 1 s tick clip calls Hit at 0 and HitWith(7) at 0.6 s.
TEST(ClipEvents, FireOncePerLoopAlsoWhenAFrameStepsOverTheirTimeOrTheLoopEnd) {
    struct Case {
        double frame;
        int frames;
        float speed;
        int hits, hitsWith;
    };
    const Case cases[] = {
        {1.0 / 60, 150, 1, 3, 2},  // 2.5 s: Hit at 0, 1, 2; HitWith at 0.6, 1.6
        {0.25, 12, 1, 4, 3},       // frames end exactly on each loop end (3 s)
        {0.3, 9, 1, 3, 3},         // frames 0.9 -> 1.2 and 1.8 -> 2.1 step over the loop end (2.7 s)
        {1.0 / 60, 75, 2, 3, 2},   // double speed: 2.5 loops in 1.25 s
    };
    for (const Case& c : cases) {
        Rig rig("animation/events.controller.json");
        rig.animator->speed = c.speed;
        rig.tw.Step(c.frames, c.frame);
        EXPECT_EQ(rig.receiver->hits, c.hits) << "frame " << c.frame << " speed " << c.speed;
        EXPECT_EQ(rig.receiver->hitsWith, c.hitsWith) << "frame " << c.frame << " speed " << c.speed;
        EXPECT_EQ(rig.receiver->lastArgument, 7);
    }
    EXPECT_EQ(Rig("animation/events.controller.json").tw.ErrorCount(), 0);
}

}  // namespace
