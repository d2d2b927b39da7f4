// The scripted player's picture of the arena: how far the car can drive before an obstacle.
#include "game/bot/arena_map.h"

#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "tests/support/test_world.h"

namespace {

using engine::Vec2;

struct ArenaMapTest : ::testing::Test {
    vxtest::TestWorld tw;
    Vortanix::Bot::ArenaMap map;

    ArenaMapTest() {
        // A 4 x 1 barrier turned a quarter round (so 1 wide in x, 4 long in z) at (10, 0), a pillar of
        // radius 1 at (0, 10), a trigger box and an untagged box that are no obstacles.
        auto& barrier = tw.Create("Barrier");
        barrier.SetTag("Obstacle");
        barrier.GetTransform().SetPositionAndRotation({10, 0.5f, 0}, engine::math::FromEuler({0, 90, 0}));
        barrier.AddComponent<engine::physics::BoxCollider>()->size = {4, 1, 1};
        auto& pillar = tw.Create("Pillar");
        pillar.SetTag("Obstacle");
        pillar.GetTransform().SetPosition({0, 1, 10});
        pillar.AddComponent<engine::physics::CapsuleCollider>()->radius = 1;
        auto& zone = tw.Create("Zone");
        zone.SetTag("Obstacle");
        zone.GetTransform().SetPosition({-10, 0, 0});
        auto* trigger = zone.AddComponent<engine::physics::BoxCollider>();
        trigger->size = {4, 1, 4};
        trigger->isTrigger = true;
        auto& crate = tw.Create("Loose crate");
        crate.GetTransform().SetPosition({0, 0, -10});
        crate.AddComponent<engine::physics::BoxCollider>()->size = {4, 1, 4};
        map.Read(tw.world, 0.5f);
    }
};

// Distances along rays, grown by the car's radius, with the box's turn taken into account.
TEST_F(ArenaMapTest, ClearanceIsTheDistanceToTheGrownFootprintAlongTheRay) {
    struct Case {
        Vec2 from, direction;
        float expected;
    };
    const Case cases[] = {
        {{0, 0}, {1, 0}, 9.0f},       // barrier face at x 9.5, less the radius
        {{10, -8}, {0, 1}, 5.5f},     // its long side runs along z: the end at z -2, less the radius
        {{0, 0}, {0, 1}, 8.5f},       // pillar: 10 - 1 - 0.5
        {{0, 0}, {-1, 0}, 20.0f},     // the trigger is no obstacle: the limit
        {{0, 0}, {0, -1}, 20.0f},     // nor is an untagged box
        {{0, 0}, {0.6f, 0.8f}, 20.0f},  // between the two
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " -> " << c.direction.x << "," << c.direction.y);
        EXPECT_NEAR(map.Clearance(c.from, glm::normalize(c.direction), 20), c.expected, 1e-3f);
    }
}

// A car already touching an obstacle may leave it but not drive further in.
TEST_F(ArenaMapTest, TouchingAnObstacleOnlyTheWayOutIsFree) {
    EXPECT_FLOAT_EQ(map.Clearance({9.2f, 0}, {1, 0}, 20), 0);
    EXPECT_FLOAT_EQ(map.Clearance({9.2f, 0}, {-1, 0}, 20), 20);
    EXPECT_FLOAT_EQ(map.Clearance({0, 8.8f}, {0, 1}, 20), 0);
    EXPECT_FLOAT_EQ(map.Clearance({0, 8.8f}, {0, -1}, 20), 20);
}

}  // namespace
