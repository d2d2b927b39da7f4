#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/render/render_quality.h"
#include "game/core/adaptive_performance.h"
#include "tests/game/core/core_fixture.h"

using Tiers = AdaptivePerformance::PerformanceTiers;

namespace {

struct PerformanceFixture : vxtest::CoreFixture {
    AdaptivePerformance* ap = nullptr;
    int dropsMid = 0, dropsLow = 0;
    engine::ScopedConnection mid, low;

    /// The managers, the project's quality levels and an AdaptivePerformance watching from the start.
    void Start(bool persistent = false) {
        tw.world.Service<engine::AssetDatabase>();
        AddManagers();
        mid = actions->OnPerformanceDropMid.Connect([this] { ++dropsMid; });
        low = actions->OnPerformanceDropLow.Connect([this] { ++dropsLow; });
        auto& o = tw.Create("AdaptivePerformance");
        ap = o.AddComponent<AdaptivePerformance>();
        ap->detectionDelay = 0;
        ap->persistentPerformanceTier = persistent;
        tw.StepSeconds(1);  // settles at 60 fps
    }
    /// Frames at `fps` for `seconds` (the smoothed rate follows within a few tenths of a second).
    void Run(double fps, double seconds) { tw.StepSeconds(seconds, 1.0 / fps); }
    int QualityLevel() { return tw.world.Service<engine::render::RenderQuality>().Level(); }
    int TargetFps() { return tw.world.GetTime().TargetFrameRate(); }
};

}  // namespace

TEST(AdaptivePerformance, OnlyOneUnbrokenStretchLongerThanTheDurationStepsDownOneTier) {
    PerformanceFixture f;
    f.Start();
    EXPECT_EQ(f.ap->ActivePerformanceTier(), Tiers::High);
    EXPECT_EQ(f.QualityLevel(), 2);  // applied at start
    f.Run(40, 4);
    f.Run(60, 2);  // the stretch is broken: the timer starts again
    f.Run(40, 4);
    EXPECT_EQ(f.ap->ActivePerformanceTier(), Tiers::High);
    EXPECT_EQ(f.dropsMid, 0);
    f.Run(40, 2.5);  // now longer than 5 s in one stretch
    EXPECT_EQ(f.ap->ActivePerformanceTier(), Tiers::Mid);
    EXPECT_EQ(f.dropsMid, 1);
    EXPECT_EQ(f.dropsLow, 0);
    EXPECT_EQ(f.QualityLevel(), 1);
    EXPECT_FALSE(f.tw.world.Service<engine::render::RenderQuality>().Outlines());
    f.Run(60, 1);
    f.Run(50, 10);  // at the threshold (approached from above) is not a drop
    EXPECT_EQ(f.ap->ActivePerformanceTier(), Tiers::Mid);
    f.Run(40, 6);
    EXPECT_EQ(f.ap->ActivePerformanceTier(), Tiers::Low);
    EXPECT_EQ(f.dropsLow, 1);
    EXPECT_EQ(f.QualityLevel(), 0);
    EXPECT_EQ(f.TargetFps(), 60);
}

TEST(AdaptivePerformance, AtTheLowestTierTheTargetFrameRateDropsOnceAndNothingElseChanges) {
    PerformanceFixture f;
    f.Store().SetInt("performance_tier", 0);
    f.Start(true);
    EXPECT_EQ(f.ap->ActivePerformanceTier(), Tiers::Low);
    EXPECT_EQ(f.TargetFps(), 60);
    f.Run(20, 6);
    EXPECT_EQ(f.TargetFps(), 30);
    EXPECT_EQ(f.ap->GetStats(), "Performance Tier: Low\nLocked FPS: 30");
    f.Run(20, 20);
    EXPECT_EQ(f.TargetFps(), 30);
    EXPECT_EQ(f.ap->ActivePerformanceTier(), Tiers::Low);
    EXPECT_EQ(f.dropsMid + f.dropsLow, 0);
    EXPECT_EQ(f.QualityLevel(), 0);
}

TEST(AdaptivePerformance, TheStoredTierIsAppliedAtTheNextStartAndAnUnknownOneStartsHigh) {
    struct Case {
        int stored;
        Tiers tier;
        bool warning;
    };
    for (const Case& c : {Case{1, Tiers::Mid, false}, Case{7, Tiers::High, true}, Case{-1, Tiers::High, true}}) {
        PerformanceFixture f;
        f.Store().SetInt("performance_tier", c.stored);
        f.Start(true);
        EXPECT_EQ(f.ap->ActivePerformanceTier(), c.tier) << c.stored;
        EXPECT_EQ(f.QualityLevel(), static_cast<int>(c.tier)) << c.stored;
        EXPECT_EQ(f.tw.log->HasContaining(engine::LogLevel::Warning, "\"performance_tier\" is " + std::to_string(c.stored)),
                  c.warning);
    }
    // A run that stepped down stores where it ended.
    PerformanceFixture f;
    f.Start(true);
    f.Run(40, 6);
    f.tw.world.DestroyNow(f.ap->Owner());
    EXPECT_EQ(f.Store().GetInt("performance_tier", -5), 1);
}
