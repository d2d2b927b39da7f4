// The ground the hostile cars' wheels try one by one: only what a wheel may stand on, gathered anew
// each step, and given up on (the broadphase searched instead) when the layers hold too much.
#include "engine/vehicle/wheel_ground.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/layers.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "tests/support/test_world.h"

using namespace engine;
using engine::vehicle::WheelGround;

namespace {

constexpr std::uint32_t kGroundLayers = 1u << 0;  // the default layer

struct Fixture {
    vxtest::TestWorld tw;
    SceneObject& Box(const char* name, Vec3 at, int layer, bool trigger = false, bool body = false) {
        SceneObject& o = tw.Create(name);
        o.SetLayer(layer);
        o.GetTransform().SetPosition(at);
        auto* c = o.AddComponent<physics::BoxCollider>();
        c->isTrigger = trigger;
        if (body) o.AddComponent<physics::Rigidbody>();
        return o;
    }
    bool Holds(const std::vector<const btCollisionObject*>& list, SceneObject& o) {
        const btCollisionObject* own = o.GetComponent<physics::BoxCollider>()->OwnObject();
        auto* body = o.GetComponent<physics::Rigidbody>();
        const btCollisionObject* native = body ? body->Native() : own;
        return std::find(list.begin(), list.end(), native) != list.end();
    }
};

TEST(WheelGroundTest, HoldsWhatWheelsMayStandOnAndGivesUpOnCrowdedLayers) {
    Layers::Reset();
    Fixture f;
    SceneObject& floor = f.Box("floor", {0, -0.5f, 0}, 0);
    SceneObject& crate = f.Box("crate", {3, 0.5f, 0}, 0, false, true);
    SceneObject& pickup = f.Box("pickup", {0, 0.5f, 3}, 0, true);
    SceneObject& person = f.Box("person", {-3, 0.5f, 0}, 11, false, true);
    f.tw.Step(1, 0.02f);
    auto& ground = f.tw.world.Service<WheelGround>();
    ground.Invalidate();
    const auto* list = ground.For(kGroundLayers);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(f.Holds(*list, floor));
    EXPECT_TRUE(f.Holds(*list, crate)) << "a body on the ground layers";
    EXPECT_FALSE(f.Holds(*list, pickup)) << "triggers are looked through";
    EXPECT_FALSE(f.Holds(*list, person)) << "other layers are left out";
    EXPECT_EQ(list->size(), 2u);

    // The list is kept through a step and gathered again after it.
    f.Box("plate", {0, 0.05f, 0}, 0);
    f.tw.Step(1, 0.02f);
    EXPECT_EQ(ground.For(kGroundLayers)->size(), 2u) << "not invalidated yet";
    ground.Invalidate();
    EXPECT_EQ(ground.For(kGroundLayers)->size(), 3u);

    for (std::size_t i = 0; i < WheelGround::kMostObjects; ++i) f.Box("rubble", {0, -5.f - float(i), 0}, 0);
    f.tw.Step(1, 0.02f);
    ground.Invalidate();
    EXPECT_EQ(ground.For(kGroundLayers), nullptr) << "too many to try one by one";
    EXPECT_NE(ground.For(1u << 11), nullptr) << "another mask has its own list";
    Layers::Reset();
}

}  // namespace
