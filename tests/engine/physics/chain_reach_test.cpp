#include <gtest/gtest.h>

#include "engine/physics/chain_reach.h"

using namespace engine;
using engine::physics::ReachChain;

namespace {

/// Five points of a chain of four links 1 long, crumpled and stretched in turn.
std::vector<Vec3> Crumpled() { return {{0, 0, 0}, {0.3f, -0.5f, 0}, {1.9f, -0.2f, 0.4f}, {1.2f, -1.7f, 0}, {3.5f, -2, 1}}; }

void ExpectLinksOneApart(const std::vector<Vec3>& p) {
    for (std::size_t k = 1; k < p.size(); ++k) EXPECT_NEAR(glm::distance(p[k - 1], p[k]), 1.f, 1e-4f) << "link " << k;
}

}  // namespace

TEST(ChainReach, ReachesATargetWithinReachAndKeepsEveryLinkItsLength) {
    std::vector<Vec3> p = Crumpled();
    const Vec3 target{2.2f, -1.8f, 0.5f};
    ReachChain(p, 1, &target, 8);
    EXPECT_EQ(p[0], Vec3(0));
    ExpectLinksOneApart(p);
    EXPECT_LT(glm::distance(p.back(), target), 0.01f);
}

TEST(ChainReach, RunsStraightAtATargetOutOfReach) {
    std::vector<Vec3> p = Crumpled();
    const Vec3 target{0, -10, 0};
    ReachChain(p, 1, &target, 8);
    for (std::size_t k = 0; k < p.size(); ++k) EXPECT_LT(glm::distance(p[k], Vec3(0, -float(k), 0)), 1e-5f);
}

TEST(ChainReach, WithoutATargetEachPointFollowsTheOneBefore) {
    std::vector<Vec3> p = Crumpled();
    const std::vector<Vec3> before = p;
    p[2] = p[1];  // a point on top of the one it follows still goes somewhere
    ReachChain(p, 1, nullptr, 8);
    EXPECT_EQ(p[0], before[0]);
    ExpectLinksOneApart(p);
    EXPECT_GT(glm::dot(p[1] - p[0], before[1] - before[0]), 0.99f * glm::length(before[1] - before[0]));
}
