/*
 * Checks small pieces of the engine core: random draws, rounding, layer masks, the world's
 * main-thread queue, its services and its tag search. Random and Layers are reached through static
 * calls, so their state outlives a test: the tests that draw numbers seed first, and the layer
 * test resets before and after. The world tests build their own TestWorld.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/layers.h"
#include "engine/core/random.h"
#include "tests/support/test_world.h"

using namespace engine;

TEST(RandomTest, IntegerDrawsExcludeTheUpperBoundAndFloatsIncludeBoth) {
    Random::SetSeed(7);
    std::set<int> seen;
    // With 2000 draws over three values a missing one is practically impossible, so the set shows
    // that 2 is reached and 3 is not.
    for (int i = 0; i < 2000; ++i) seen.insert(Random::Range(0, 3));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(Random::Range(5, 5), 5);
    for (int i = 0; i < 1000; ++i) {
        float f = Random::Range(1.f, 2.f);
        EXPECT_GE(f, 1.f);
        EXPECT_LE(f, 2.f);
    }
}

TEST(RandomTest, SameSeedSameSequence) {
    Random::SetSeed(99);
    int a = Random::Range(0, 1000000);
    Random::SetSeed(99);
    EXPECT_EQ(Random::Range(0, 1000000), a);
}

TEST(RandomTest, RoundHalfToEven) {
    struct Case {
        double in;
        int out;
    };
    // Ties go to the even neighbour: 2.5 gives 2, where rounding away from zero would give 3.
    for (Case c : {Case{2.5, 2}, Case{3.5, 4}, Case{-2.5, -2}, Case{2.4, 2}, Case{2.6, 3}, Case{0.5, 0}})
        EXPECT_EQ(RoundHalfToEven(c.in), c.out) << c.in;
}

TEST(LayersTest, MatrixIsSymmetricAndNamesResolve) {
    Layers::Reset();
    Layers::SetName(8, "Outsider");
    Layers::SetName(9, "CarGhost");
    Layers::SetCollide(8, 9, false);
    EXPECT_EQ(Layers::NameToLayer("Outsider"), 8);
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
    EXPECT_FALSE(Layers::Collide(9, 8));
    EXPECT_TRUE(Layers::Collide(8, 8));
    // Default is bit 0 and CarGhost bit 9, giving 513; the unknown name adds no bit.
    EXPECT_EQ(Layers::GetMask({"Default", "CarGhost", "Nope"}), (1u << 0) | (1u << 9));
    Layers::Reset();
}

TEST(WorldTest, MainThreadQueueRunsAtTheStartOfTheNextFrame) {
    vxtest::TestWorld tw;
    int ran = 0;
    tw.world.PostToMainThread([&] { ++ran; });
    EXPECT_EQ(ran, 0);
    tw.Step(1);
    EXPECT_EQ(ran, 1);
}

TEST(WorldTest, ServicesAreMadeOnceAndFindersSearchLoadedScenes) {
    vxtest::TestWorld tw;
    struct Counter {
        explicit Counter(World&) {}
        int n = 0;
    };
    tw.world.Service<Counter>().n = 3;
    // A second instance would start with n at 0.
    EXPECT_EQ(tw.world.Service<Counter>().n, 3);
    EXPECT_NE(tw.world.FindService<Counter>(), nullptr);

    auto& tagged = tw.Create("t");
    tagged.SetTag("Player");
    EXPECT_EQ(tw.world.FindObjectsWithTag("Player").size(), 1u);
    tagged.SetActive(false);
    EXPECT_TRUE(tw.world.FindObjectsWithTag("Player").empty());
}
