// A car that has left the arena (over a wall, through the floor) is put back where it started.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/vehicle/arena_keeper.h"
#include "tests/support/test_world.h"

namespace {

using engine::Vec3;

TEST(ArenaKeeper, PutsACarThatStaysOutsideTheArenaBackAtItsStartLevelAndStill) {
    struct Case {
        const char* name;
        Vec3 away;
        bool putBack;
    };
    for (const Case& c : {Case{"over the north wall", Vec3(3, 0.5f, 40), true},
                          Case{"over the east wall", Vec3(30, 0.5f, 0), true},
                          Case{"through the floor", Vec3(2, -8, 2), true},
                          Case{"inside, near a corner", Vec3(23, 0.5f, -27), false}}) {
        SCOPED_TRACE(c.name);
        vxtest::TestWorld tw;
        engine::SceneObject& car = tw.Create("Car");
        car.GetTransform().SetPosition(Vec3(1, 0.5f, 2));
        car.AddComponent<engine::physics::BoxCollider>();
        auto* body = car.AddComponent<engine::physics::Rigidbody>();
        body->useGravity = false;
        auto* keeper = car.AddComponent<Vortanix::ArenaKeeper>();
        tw.Step();

        car.GetTransform().SetPositionAndRotation(c.away, engine::math::LookRotation(Vec3(1, 1, 0), engine::math::Up));
        body->SetVelocity(Vec3(0.5f, 0, 0));
        tw.StepSeconds(keeper->maxOutsideTime * 0.5);
        EXPECT_NE(car.GetTransform().Position().x, 1) << "not at once: a car bouncing off a wall top comes back by itself";
        const Vec3 leftAt = car.GetTransform().Position() + Vec3(0.5f, 0, 0) * (keeper->maxOutsideTime * 0.5f);
        tw.StepSeconds(keeper->maxOutsideTime);
        const Vec3 p = car.GetTransform().Position();
        if (c.putBack) {
            EXPECT_NEAR(p.x, 1, 1e-3);
            EXPECT_NEAR(p.z, 2, 1e-3);
            EXPECT_NEAR(car.GetTransform().Up().y, 1, 1e-3);
            EXPECT_TRUE(tw.HasInfo(fmt::format("Car left the arena at ({:.1f}, {:.1f}, {:.1f}); put back at its start",
                                               leftAt.x, leftAt.y, leftAt.z)));
            EXPECT_NEAR(glm::length(body->Velocity()), 0, 1e-3);
        } else {
            EXPECT_NEAR(p.z, c.away.z, 1e-3) << "left alone";
        }
    }
}

}  // namespace
