/*
 * Checks that a car sheds groups of parts as its health falls, takes them back when healed, and is
 * whole again after a trip through the object pool. PartsBench builds the car either directly or
 * through a pool factory, and keeps pointers to its health and controller. The tests change the
 * health, step the world so that the controller can react, then look at the loose count and at the
 * parts themselves. Layer names are shared between tests, so the bench resets them at both ends of
 * its life.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/pool/object_pool.h"
#include "engine/render/mesh_renderer.h"
#include "game/enemies/cars/car_disassamble_controller.h"
#include "game/enemies/health/health_controller.h"
#include "tests/support/test_world.h"

using engine::SceneObject;
using engine::Vec3;
using Vortanix::CarDisassambleController;
using Vortanix::HealthController;

namespace {

constexpr int kCarGhost = 9;

/// A resting car body with health 100 and two part groups: the bonnet and a door at 0.7, the roof box
/// at 0.4.
struct PartsBench {
    /// `pooled`: the car is a copy handed out by the object pool.
    explicit PartsBench(bool pooled = false) {
        // Clears names left by earlier tests, and the ghost layer is named before any car is
        // built.
        engine::Layers::Reset();
        engine::Layers::SetName(kCarGhost, "CarGhost");
        {
            engine::World::CreationBatch batch(tw.world);
            auto& floor = tw.Create("Floor");
            floor.GetTransform().SetPosition({0, -0.5f, 0});
            floor.AddComponent<engine::physics::BoxCollider>()->size = {40, 1, 40};
            if (!pooled) Build(tw.Create("Car"));
        }
        if (!pooled) return;
        // The factory captures this bench and fills root, health and controller through Build, so
        // the bench must stay in place while the pool can call it. It ignores the template and
        // pose it is given; Build sets the same position that Spawn asks for.
        Pool().SetFactory([this](engine::World& w, const engine::TemplateRef&, Vec3, engine::Quat, engine::Transform*) {
            engine::World::CreationBatch batch(w);
            Build(w.CreateObject("Car"));
            return root;
        });
        Pool().Spawn(kCar, {0, 1, 0}, engine::Quat(1, 0, 0, 0));
    }
    engine::pool::ObjectPool& Pool() { return tw.world.Service<engine::pool::ObjectPool>(); }
    // Both spawns must pass this same reference so that the second can be served from the copy
    // returned to the pool.
    const engine::TemplateRef kCar{"templates/car.json"};
    ~PartsBench() { engine::Layers::Reset(); }

    void Build(SceneObject& car) {
        root = &car;
        car.GetTransform().SetPosition({0, 1, 0});
        car.AddComponent<engine::physics::Rigidbody>()->isKinematic = true;
        car.AddComponent<engine::physics::BoxCollider>()->size = {2, 1, 4};
        health = car.AddComponent<HealthController>();
        health->health = 100;
        auto& model = tw.world.CreateObject("Model", &car.GetTransform());
        // Hands back a Ref, the form in which the groups hold their parts. Group 0 is the bonnet
        // and the door, group 1 the roof, which are the indexes Part takes.
        auto part = [&](const char* name, Vec3 at) {
            auto& p = tw.world.CreateObject(name, &model.GetTransform());
            p.GetTransform().SetLocalPosition(at);
            p.AddComponent<engine::render::MeshRenderer>()->size = {0.8f, 0.2f, 0.8f};
            return engine::Ref<SceneObject>(&p);
        };
        controller = car.AddComponent<CarDisassambleController>();
        Vortanix::ModelGroup front, roof;
        front.models = {part("Bonnet", {0, 0.6f, 1.4f}), part("Door", {1, 0.2f, 0})};
        front.disassambleHealth = 0.7f;
        roof.models = {part("Roof", {0, 0.9f, -0.3f})};
        roof.disassambleHealth = 0.4f;
        controller->modelGroups = {front, roof};
        controller->healthController.Reset(health);
    }

    /// Sets the health to `value` through the health component's own calls.
    void SetHealth(float value) {
        // Only the difference is applied: going from 75 to 69 damages by 6, and from 39 to 50
        // restores 11. Setting 0 takes all that is left and so kills the car.
        if (value < health->health)
            health->Damage(health->health - value);
        else
            health->Restore(value - health->health);
    }

    SceneObject& Part(std::size_t group, std::size_t k) { return *controller->modelGroups[group].models[k].Get(); }

    vxtest::TestWorld tw;
    SceneObject* root = nullptr;
    HealthController* health = nullptr;
    CarDisassambleController* controller = nullptr;
};

}  // namespace

TEST(CarDisassambleTest, GroupsComeOffOnceBelowTheirThresholdAndBackWhenHealedAbove) {
    PartsBench b;
    b.tw.Step();
    const Vec3 roofAt = b.Part(1, 0).GetTransform().LocalPosition();
    struct Stage {
        float health;
        int loose;
        const char* what;
    };
    // The stages run on one car, each starting from the health the last one left. Thresholds are
    // fractions of the full 100, so 69 is below 0.7 while 40 is not below 0.4. A part on its way
    // back stops counting as loose within one step, before it has reached its place.
    for (const Stage& s : {Stage{75, 0, "above every threshold"}, Stage{69, 2, "the front group comes off"},
                           Stage{50, 2, "and does not come off again"}, Stage{40, 2, "0.4 is not below 0.4"},
                           Stage{39, 3, "now the roof comes off"}, Stage{50, 2, "healed to 0.5: the roof flies back"},
                           Stage{39, 3, "and comes off again below 0.4"}, Stage{0, 3, "death leaves nothing on"}}) {
        b.SetHealth(s.health);
        b.tw.Step();
        EXPECT_EQ(b.controller->LooseCount(), s.loose) << s.what;
    }
    EXPECT_EQ(b.Part(0, 0).GetTransform().Parent(), nullptr);
    EXPECT_EQ(b.Part(0, 0).Layer(), kCarGhost) << "cars and people pass through loose parts";
    EXPECT_NE(b.Part(0, 0).GetComponent<engine::physics::Rigidbody>(), nullptr);

    b.health->Revive();
    // Slightly longer than the 0.5 s flight, so the roof has landed when its position is compared.
    b.tw.StepSeconds(0.6);
    EXPECT_EQ(b.controller->LooseCount(), 0);
    SceneObject& roof = b.Part(1, 0);
    EXPECT_EQ(roof.GetTransform().Parent()->Owner().Name(), "Model");
    EXPECT_LT(glm::length(roof.GetTransform().LocalPosition() - roofAt), 1e-3f) << "back in place after 0.5 s";
    EXPECT_EQ(roof.GetComponent<engine::physics::Rigidbody>(), nullptr);
    // Coming back also undoes the ghost layer and the added rigidbody, leaving the part as it was
    // built.
    EXPECT_EQ(roof.Layer(), 0);
}

TEST(CarDisassambleTest, PartsThatAreDestroyedAfterComingOffLeavePlayAndReturnWithAReusedCar) {
    PartsBench b;
    b.controller->destroyAfterDisassemble = true;
    b.controller->destroyAfterDisassembleTime = 1;
    b.tw.Step();
    b.health->Kill();
    b.tw.Step();
    EXPECT_EQ(b.controller->LooseCount(), 3);
    b.health->Revive();
    b.tw.Step();
    // The revival that brings parts back in the test above has no effect here once
    // destroyAfterDisassemble is set.
    EXPECT_EQ(b.controller->LooseCount(), 3) << "never come back";
    b.tw.StepSeconds(1.1);
    EXPECT_EQ(b.controller->LooseCount(), 0) << "gone after destroyAfterDisassembleTime";
    EXPECT_FALSE(b.Part(0, 0).ActiveSelf()) << "hidden";
    EXPECT_EQ(b.Part(0, 0).GetTransform().Parent()->Owner().Name(), "Model") << "under the parent it came from";
    // The part object itself is kept, hidden and without its body, so a reused car can show it
    // again.
    EXPECT_EQ(b.Part(0, 0).GetComponent<engine::physics::Rigidbody>(), nullptr);
}

TEST(CarDisassambleTest, APooledCarIsWholeAgainWhenItIsHandedOutAgain) {
    PartsBench b(true);
    ASSERT_NE(b.root, nullptr);
    b.tw.Step();
    b.health->Kill();
    b.tw.Step();
    ASSERT_EQ(b.controller->LooseCount(), 3);
    // A plain pointer from the first life, so the later checks look at this very part whatever the
    // group's references do.
    SceneObject* bonnet = &b.Part(0, 0);
    b.Pool().Despawn(*b.root);
    // Checked before any step, so the parts must be collected during Despawn itself.
    EXPECT_EQ(b.controller->LooseCount(), 0) << "loose parts go back with their car";
    EXPECT_NE(bonnet->GetTransform().Parent(), nullptr);
    b.tw.Step();
    SceneObject* again = b.Pool().Spawn(b.kCar, {5, 1, 0}, engine::Quat(1, 0, 0, 0));
    ASSERT_EQ(again, b.root);
    // The car was killed in its first life; without full health the groups would be under their
    // thresholds again at the next step.
    b.health->Revive();
    b.tw.Step();
    ASSERT_TRUE(b.controller->modelGroups[0].models[0]) << "the group's references survive the handle renewal";
    EXPECT_TRUE(bonnet->ActiveInHierarchy());
    EXPECT_EQ(b.controller->LooseCount(), 0);
    // 0.6 lies between the two thresholds, so the bonnet and door come off and the roof stays.
    b.SetHealth(60);
    b.tw.Step();
    EXPECT_EQ(b.controller->LooseCount(), 2) << "and they come off again in the new life";
}
