#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_scene.h"

using namespace engine;
using namespace engine::physics;
using vxtest::ContactLog;
using vxtest::Listen;
using Lines = std::vector<std::string>;

namespace {

int CountOf(const Lines& lines, const std::string& line) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

class ContactsTest : public ::testing::Test {
protected:
    Lines log;  // outlives the scene, whose teardown still reports exits
    vxtest::PhysicsScene s;

    /// A kinematic root "mover" with a solid sphere on its child "probe", far from the origin.
    Rigidbody* MakeMover(Vec3 at = {-5, 0, 0}) {
        SceneObject& mover = s.tw.Create("mover");
        mover.GetTransform().SetPosition(at);
        auto* body = mover.AddComponent<Rigidbody>();
        body->isKinematic = true;
        s.Sphere("probe", at, 0.5f, false, &mover);
        return body;
    }
    /// A floor whose top is at y = 0 and a unit crate resting just above it.
    Rigidbody* MakeCrateOnFloor(SceneObject** crateOut = nullptr) {
        s.Box("floor", {0, -0.5f, 0}, {20, 1, 20});
        SceneObject& crate = s.Box("crate", {0, 0.6f, 0}, {1, 1, 1});
        if (crateOut) *crateOut = &crate;
        return crate.AddComponent<Rigidbody>();
    }
};

TEST_F(ContactsTest, KinematicBodyMovedThroughTriggerReportsOncePerStepToColliderAndBodyObjects) {
    SceneObject& zone = s.Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    Rigidbody* mover = MakeMover();
    Listen(zone, log);
    Listen(mover->Owner(), log);
    Listen(*s.tw.world.FindObject("probe"), log);
    s.Steps(1);
    EXPECT_TRUE(log.empty());

    mover->MovePosition({0, 0, 0});
    s.Steps(1);
    // The zone was made first, so its side hears first; the probe's object, then its body's object.
    EXPECT_EQ(log, (Lines{"zone:TE:probe", "probe:TE:zone", "mover:TE:zone"}));
    log.clear();
    s.Steps(2);
    EXPECT_EQ(log, (Lines{"zone:TS:probe", "probe:TS:zone", "mover:TS:zone", "zone:TS:probe", "probe:TS:zone",
                          "mover:TS:zone"}));
    log.clear();
    mover->MovePosition({5, 0, 0});
    s.Steps(1);
    EXPECT_EQ(log, (Lines{"zone:TX:probe", "probe:TX:zone", "mover:TX:zone"}));
    log.clear();
    s.Steps(2);
    EXPECT_TRUE(log.empty());
}

TEST_F(ContactsTest, KinematicBodyOfTriggersOnlyStaysOutOfTheWorldYetTriggersMovesAndLeavesWhenGivenASolid) {
    SceneObject& target = s.Box("target", {0, 0, 0}, {1, 1, 1});
    SceneObject& shot = s.tw.Create("shot");
    shot.GetTransform().SetPosition({-5, 0, 0});
    auto* body = shot.AddComponent<Rigidbody>();
    body->isKinematic = true;
    s.Sphere("spark", {-5, 0, 0}, 0.3f, true, &shot);
    Listen(target, log);
    Listen(shot, log);
    s.Steps(1);
    EXPECT_TRUE(body->IsParked());
    const int inWorld = PhysicsWorld::Of(s.tw.world).Native().getNumCollisionObjects();

    body->MovePosition({0, 0, 0});
    s.Steps(1);
    EXPECT_EQ(log, (Lines{"target:TE:spark", "shot:TE:target"}));
    EXPECT_NEAR(body->Velocity().x, 5 / vxtest::kStep, 1e-2f);  // as the world works it out for its own
    EXPECT_EQ(shot.GetTransform().Position(), Vec3(0, 0, 0));
    log.clear();

    s.Sphere("hull", {0, 0, 0}, 0.3f, false, &shot);  // now something can touch the body itself
    s.Steps(1);
    EXPECT_FALSE(body->IsParked());
    EXPECT_EQ(PhysicsWorld::Of(s.tw.world).Native().getNumCollisionObjects(), inWorld + 1);  // the body; its solid is part of it
}

TEST_F(ContactsTest, TriggerOnStaticGroundIsReported) {
    s.Box("ground", {0, -0.5f, 0}, {10, 1, 10});
    SceneObject& pad = s.Box("pad", {0, 0, 0}, {1, 0.5f, 1}, true);
    Listen(pad, log);
    s.Steps(1);
    EXPECT_EQ(log, (Lines{"pad:TE:ground"}));
}

TEST_F(ContactsTest, CrateLandingOnFloorEntersOnceStaysEveryStepAndExitsWhenLifted) {
    SceneObject* crate = nullptr;
    Rigidbody* body = MakeCrateOnFloor(&crate);
    SceneObject& floor = *s.tw.world.FindObject("floor");
    ContactLog* crateLog = Listen(*crate, log);
    ContactLog* floorLog = Listen(floor, log);
    for (int i = 0; i < 50 && CountOf(log, "crate:CE:floor") == 0; ++i) s.Steps(1);
    ASSERT_EQ(CountOf(log, "crate:CE:floor"), 1);
    EXPECT_EQ(CountOf(log, "floor:CE:crate"), 1);

    const Collision& hit = crateLog->lastEnter;
    EXPECT_EQ(hit.rigidbody, nullptr);
    EXPECT_EQ(hit.collider, floor.GetComponent<Collider>());
    EXPECT_LT(hit.relativeVelocity.y, -0.5f);  // it was falling onto the floor
    ASSERT_FALSE(hit.contacts.empty());
    EXPECT_GT(hit.contacts[0].normal.y, 0.9f);  // from the floor toward the crate
    EXPECT_EQ(floorLog->lastEnter.rigidbody, body);
    EXPECT_GT(floorLog->lastEnter.relativeVelocity.y, 0.5f);

    log.clear();
    s.Steps(10);
    EXPECT_EQ(CountOf(log, "crate:CS:floor"), 10);
    EXPECT_EQ(CountOf(log, "floor:CS:crate"), 10);
    EXPECT_EQ(CountOf(log, "crate:CE:floor"), 0);

    log.clear();
    crate->GetTransform().SetPosition({0, 5, 0});
    s.Steps(1);
    EXPECT_EQ(log, (Lines{"floor:CX:crate", "crate:CX:floor"}));
}

TEST_F(ContactsTest, ColliderThatGoesAwayProducesItsExit) {
    for (bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "destroyed" : "disabled");
        Lines lines;
        vxtest::PhysicsScene scene;
        SceneObject& zone = scene.Box("zone", {0, 0, 0}, {2, 2, 2}, true);
        SceneObject& mover = scene.tw.Create("mover");
        mover.AddComponent<Rigidbody>()->isKinematic = true;
        SceneObject& probe = scene.Sphere("probe", {0, 0, 0}, 0.5f, false, &mover);
        Listen(zone, lines);
        scene.Steps(1);
        ASSERT_EQ(lines, (Lines{"zone:TE:probe"}));
        lines.clear();
        if (destroy)
            scene.tw.world.DestroyNow(probe);
        else
            probe.GetComponent<Collider>()->SetEnabled(false);
        EXPECT_EQ(lines, (Lines{"zone:TX:probe"}));
        scene.Steps(2);
        EXPECT_EQ(lines, (Lines{"zone:TX:probe"}));
    }
}

/// Destroys the other object from inside its enter handler.
struct Killer : Component {
    void OnTriggerEnter(Collider& other) override { GetWorld().DestroyNow(other.GetTransform().Root()->Owner()); }
};

TEST_F(ContactsTest, HandlerDestroyingTheOtherSideIsSafeAndTheOtherSideHearsNoMore) {
    SceneObject& zone = s.Box("zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.AddComponent<Killer>();
    Rigidbody* mover = MakeMover({0, 0, 0});
    Listen(mover->Owner(), log);
    s.Steps(3);
    // The mover's own enter comes after the zone's handler destroyed it, so it never arrives; its
    // exit went out while it was being destroyed.
    EXPECT_EQ(CountOf(log, "mover:TE:zone"), 0);
    EXPECT_EQ(CountOf(log, "mover:TX:zone"), 1);
    EXPECT_EQ(s.tw.world.FindObject("mover"), nullptr);
}

TEST_F(ContactsTest, IgnoredLayerPairNeitherCollidesNorTriggers) {
    Layers::SetName(8, "Ghost");
    Layers::SetCollide(0, 8, false);
    SceneObject& zone = s.Box("zone", {3, 3, 0}, {2, 2, 2}, true);
    Listen(zone, log);
    SceneObject* crate = nullptr;
    s.Box("floor", {0, -0.5f, 0}, {20, 1, 20});
    crate = &s.tw.Create("crate");
    crate->SetLayer(8);
    crate->GetTransform().SetPosition({0, 0.6f, 0});
    crate->AddComponent<BoxCollider>();
    crate->AddComponent<Rigidbody>();
    Listen(*crate, log);
    SceneObject& ghost = s.tw.Create("ghost");
    ghost.SetLayer(8);
    ghost.GetTransform().SetPosition({3, 3, 0});
    ghost.AddComponent<Rigidbody>()->isKinematic = true;
    ghost.AddComponent<SphereCollider>();
    s.Steps(50);
    EXPECT_TRUE(log.empty()) << log.front();
    EXPECT_LT(crate->GetTransform().Position().y, -1.f);  // fell through the floor
}

TEST_F(ContactsTest, LayerChangeTakesEffectAtTheNextStep) {
    Layers::SetName(8, "Ghost");
    Layers::SetCollide(0, 8, false);
    SceneObject* crate = nullptr;
    MakeCrateOnFloor(&crate);
    Listen(*crate, log);
    s.Steps(50);
    ASSERT_EQ(CountOf(log, "crate:CE:floor"), 1);
    const float restingY = crate->GetTransform().Position().y;
    EXPECT_NEAR(restingY, 0.5f, 0.05f);

    log.clear();
    crate->SetLayer(8);
    s.Steps(1);
    EXPECT_EQ(log, (Lines{"crate:CX:floor"}));
    s.Steps(25);
    EXPECT_LT(crate->GetTransform().Position().y, restingY - 0.5f);

    log.clear();
    crate->SetLayer(0);
    crate->GetTransform().SetPosition({0, 0.6f, 0});
    crate->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
    s.Steps(20);
    EXPECT_EQ(CountOf(log, "crate:CE:floor"), 1);
}

// Objects that stay where they are settle in the broadphase, which filters a pair by its layers when it
// meets it: once their layers meet, two still objects must still find each other.
TEST_F(ContactsTest, StillObjectsTouchFromTheStepAfterTheirLayersMeet) {
    for (const char* changed : {"zone", "post"}) {
        SCOPED_TRACE(changed);
        Lines lines;
        vxtest::PhysicsScene scene;
        Layers::SetName(8, "Ghost");
        Layers::SetCollide(0, 8, false);
        SceneObject& zone = scene.Box("zone", {0, 0, 0}, {2, 2, 2}, true);
        SceneObject& post = scene.tw.Create("post");
        post.GetTransform().SetPosition({0.5f, 0, 0});
        post.AddComponent<Rigidbody>()->isKinematic = true;
        post.AddComponent<BoxCollider>();
        (std::string(changed) == "zone" ? zone : post).SetLayer(8);
        Listen(zone, lines);
        scene.Steps(10);
        EXPECT_TRUE(lines.empty());
        (std::string(changed) == "zone" ? zone : post).SetLayer(0);
        scene.Steps(1);
        EXPECT_EQ(lines, (Lines{"zone:TE:post"}));
    }
}

TEST_F(ContactsTest, SameSceneGivesTheSameContactsAndPositions) {
    auto run = [] {
        Lines lines;
        vxtest::PhysicsScene scene;
        scene.Box("floor", {0, -0.5f, 0}, {20, 1, 20});
        std::vector<SceneObject*> crates;
        for (int i = 0; i < 4; ++i) {
            SceneObject& c = scene.Box("crate" + std::to_string(i), {0.3f * i, 1.f + 1.1f * i, 0.2f * i}, {1, 1, 1});
            c.AddComponent<Rigidbody>();
            Listen(c, lines);
            crates.push_back(&c);
        }
        scene.Steps(100);
        for (SceneObject* c : crates) {
            Vec3 p = c->GetTransform().Position();
            lines.push_back(std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z));
        }
        return lines;
    };
    Lines first = run();
    EXPECT_GT(first.size(), 100u);
    EXPECT_EQ(first, run());
}

TEST_F(ContactsTest, TriggerSphereMeetsSimpleShapesByTheirExactSurfaces) {
    // A trigger sphere (radius 0.5) riding on a kinematic body, set down beside static shapes and a
    // body's child that are turned or offset, a centimetre into their surface or two clear of it.
    struct Case {
        const char* what;
        Vec3 at;
        bool touching;
    };
    const float corner = std::sqrt(2.f);  // the turned crate's edge lies this far out along x
    const Case cases[] = {
        {"turned crate, into its edge", {corner + 0.49f, 0, 0}, true},
        {"turned crate, clear of its edge", {corner + 0.52f, 0, 0}, false},
        {"turned crate, wholly inside", {0, 0, 0}, true},
        {"lying capsule, into its cap", {10 + 1.5f + 0.49f, 0, 0}, true},
        {"lying capsule, into its side", {10.9f, 0.99f, 0}, true},
        {"lying capsule, clear of its side", {10, 1.02f, 0}, false},
        {"ball, into it", {20 + 1.49f, 0, 0}, true},
        {"ball, clear of it", {20 + 1.52f, 0, 0}, false},
        {"offset box, into it", {30, 0, 3 + 1.49f}, true},
        {"offset box, clear of it", {30, 0, 1.49f}, false},
        {"body's lying capsule, into its cap", {40 + 1.5f + 0.49f, 0, 0}, true},
        {"body's lying capsule, clear of its side", {40, 1.02f, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lines heard;
        vxtest::PhysicsScene scene;
        scene.Box("crate", {0, 0, 0}, {2, 2, 2}).GetTransform().SetRotation(math::FromEuler({0, 45, 0}));
        SceneObject& post = scene.tw.Create("post");
        post.GetTransform().SetPosition({10, 0, 0});
        post.GetTransform().SetRotation(math::FromEuler({0, 0, 90}));  // its axis along x
        auto* capsule = post.AddComponent<CapsuleCollider>();
        capsule->radius = 0.5f;
        capsule->height = 3;
        scene.Sphere("ball", {20, 0, 0}, 1);
        SceneObject& offset = scene.Box("offset", {30, 0, 0}, {2, 2, 2});
        offset.GetComponent<BoxCollider>()->center = {0, 0, 3};
        SceneObject& cart = scene.tw.Create("cart");
        cart.GetTransform().SetPosition({40, 0, 0});
        cart.AddComponent<Rigidbody>()->isKinematic = true;
        SceneObject& beam = scene.tw.Create("beam", &cart);
        beam.GetTransform().SetRotation(math::FromEuler({0, 0, 90}));
        auto* beamShape = beam.AddComponent<CapsuleCollider>();
        beamShape->radius = 0.5f;
        beamShape->height = 3;
        SceneObject& probe = scene.tw.Create("probe");
        probe.GetTransform().SetPosition({-50, 0, 0});
        probe.AddComponent<Rigidbody>()->isKinematic = true;
        scene.Sphere("reach", {-50, 0, 0}, 0.5f, true, &probe);
        Listen(probe, heard);
        scene.Steps(1);
        probe.GetComponent<Rigidbody>()->MovePosition(c.at);
        scene.Steps(1);
        const bool entered = std::any_of(heard.begin(), heard.end(), [](const std::string& l) {
            return l.find(":TE:") != std::string::npos;
        });
        EXPECT_EQ(entered, c.touching) << ::testing::PrintToString(heard);
        if (!c.touching) continue;
        heard.clear();
        probe.GetComponent<Rigidbody>()->MovePosition({-50, 0, 0});
        scene.Steps(1);
        ASSERT_EQ(heard.size(), 1u) << "leaving gives its exit, once";
        EXPECT_NE(heard[0].find(":TX:"), std::string::npos) << heard[0];
    }
}

}  // namespace
