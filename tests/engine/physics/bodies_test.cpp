#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_test_scene.h"

using namespace engine;
using namespace engine::physics;

namespace {

class BodiesTest : public ::testing::Test {
protected:
    vxtest::PhysicsScene s;

    Rigidbody* FreeBody(const std::string& name, Vec3 at, float mass = 1) {
        SceneObject& o = s.Sphere(name, at, 0.25f);
        auto* b = o.AddComponent<Rigidbody>();
        b->mass = mass;
        b->useGravity = false;
        return b;
    }
};

TEST_F(BodiesTest, DragScalesVelocityEachStepOverOneSecond) {
    Rigidbody* b = FreeBody("puck", {0, 0, 0});
    b->drag = 2;
    b->angularDrag = 0;
    b->SetVelocity({10, 0, 0});
    b->SetAngularVelocity({0, 3, 0});
    s.Steps(50);
    const float expected = 10 * std::pow(1.f / (1.f + 2 * vxtest::kStep), 50.f);
    EXPECT_NEAR(b->Velocity().x, expected, expected * 1e-3f);
    EXPECT_NEAR(b->AngularVelocity().y, 3.f, 1e-3f);  // no angular drag, nothing else slows it
    EXPECT_GT(b->Owner().GetTransform().Position().x, 3.f);
}

TEST_F(BodiesTest, ForceModesChangeVelocityAsTheirUnitsSay) {
    struct Case {
        ForceMode mode;
        float beforeStep, afterStep;  // velocity x for (10, 0, 0) on a 2 kg body
    };
    const Case cases[] = {
        {ForceMode::Force, 0, 10.f / 2 * vxtest::kStep},
        {ForceMode::Acceleration, 0, 10.f * vxtest::kStep},
        {ForceMode::Impulse, 5, 5},
        {ForceMode::VelocityChange, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        vxtest::PhysicsScene scene;
        SceneObject& o = scene.Sphere("ball", {0, 0, 0}, 0.25f);
        auto* b = o.AddComponent<Rigidbody>();
        b->mass = 2;
        b->useGravity = false;
        b->AddForce({10, 0, 0}, c.mode);
        EXPECT_NEAR(b->Velocity().x, c.beforeStep, 1e-4f);
        scene.Steps(1);
        EXPECT_NEAR(b->Velocity().x, c.afterStep, 1e-4f);
        scene.Steps(1);  // continuous modes last one step only
        EXPECT_NEAR(b->Velocity().x, c.afterStep, 1e-4f);
    }
}

TEST_F(BodiesTest, ExplosionFallsOffLinearlyToZeroAtItsRadius) {
    struct Case {
        Vec3 at;
        float expected;
    };
    const Case cases[] = {{{0, 0, 0}, 4}, {{5, 0, 0}, 2}, {{0, 0, -7.5f}, 1}, {{10, 0, 0}, 0}, {{0, 12, 0}, 0}};
    int i = 0;
    for (const Case& c : cases) {
        const Vec3 centre(0, 0, 40.f * ++i);  // far apart, so the bodies do not meet
        Rigidbody* b = FreeBody("b" + std::to_string(i), centre + c.at);
        b->AddExplosionForce(4, centre, 10, 0, ForceMode::VelocityChange);
        EXPECT_NEAR(glm::length(b->Velocity()), c.expected, 1e-4f) << c.at.x << "," << c.at.y << "," << c.at.z;
        if (c.expected > 0 && glm::length(c.at) > 0) {
            EXPECT_GT(glm::dot(b->Velocity(), c.at), 0.f);  // away from the centre
        }
    }
    Rigidbody* k = FreeBody("kinematic", {1, 0, 0});
    k->isKinematic = true;
    s.Steps(1);
    k->AddExplosionForce(4, {0, 0, 0}, 10, 0, ForceMode::VelocityChange);
    EXPECT_EQ(k->Velocity(), Vec3(0));
}

TEST_F(BodiesTest, KinematicMoveTakesEffectAtTheNextStep) {
    Rigidbody* b = FreeBody("lift", {0, 0, 0});
    b->isKinematic = true;
    s.Steps(1);
    b->MovePosition({3, 1, 0});
    b->MoveRotation(math::FromEuler({0, 90, 0}));
    EXPECT_EQ(b->Owner().GetTransform().Position(), Vec3(0));
    s.Steps(1);
    EXPECT_NEAR(glm::distance(b->Owner().GetTransform().Position(), Vec3(3, 1, 0)), 0, 1e-4f);
    EXPECT_NEAR(b->Owner().GetTransform().Forward().x, 1, 1e-4f);
    // It stays there: a kinematic body is not pulled by gravity.
    b->useGravity = true;
    s.Steps(10);
    EXPECT_NEAR(b->Owner().GetTransform().Position().y, 1, 1e-4f);
}

TEST_F(BodiesTest, MovingKinematicBodyPushesADynamicOne) {
    Rigidbody* pusher = FreeBody("pusher", {-2, 0, 0});
    pusher->isKinematic = true;
    Rigidbody* ball = FreeBody("ball", {0, 0, 0});
    for (int i = 1; i <= 50; ++i) {
        pusher->MovePosition({-2 + 0.05f * i, 0, 0});
        s.Steps(1);
    }
    EXPECT_GT(ball->Owner().GetTransform().Position().x, 0.3f);
}

TEST_F(BodiesTest, ChildCollidersJoinTheNearestBodyAndFallBackToStaticWithoutIt) {
    SceneObject& car = s.tw.Create("car");
    SceneObject& bumper = s.Box("bumper", {0, 0, 2}, {2, 0.5f, 0.5f}, false, &car);
    SceneObject& sensor = s.Sphere("sensor", {0, 0, 0}, 3, true, &car);
    SceneObject& wall = s.Box("wall", {10, 0, 0}, {1, 1, 1});
    auto* body = car.AddComponent<Rigidbody>();
    body->useGravity = false;
    EXPECT_EQ(bumper.GetComponent<Collider>()->AttachedRigidbody(), body);
    EXPECT_EQ(sensor.GetComponent<Collider>()->AttachedRigidbody(), body);
    EXPECT_EQ(wall.GetComponent<Collider>()->AttachedRigidbody(), nullptr);

    // The trigger moves with the body.
    body->SetVelocity({0, 0, 5});
    s.Steps(50);
    auto hits = Physics::OverlapSphere(s.tw.world, {0, 0, 5}, 0.1f);
    EXPECT_NE(std::find(hits.begin(), hits.end(), sensor.GetComponent<Collider>()), hits.end());

    body->SetEnabled(false);
    EXPECT_EQ(bumper.GetComponent<Collider>()->AttachedRigidbody(), nullptr);
    body->SetEnabled(true);
    EXPECT_EQ(bumper.GetComponent<Collider>()->AttachedRigidbody(), body);
}

TEST_F(BodiesTest, BadMassAndBadSizeWarnNameTheObjectAndFallBack) {
    SceneObject& heavy = s.Box("Heavy", {0, 5, 0}, {1, 1, 1});
    auto* b = heavy.AddComponent<Rigidbody>();
    b->mass = 0;
    s.Steps(1);
    EXPECT_TRUE(s.tw.log->HasContaining(LogLevel::Warning, "\"Heavy\""));
    EXPECT_TRUE(b->IsKinematic());
    s.Steps(20);
    EXPECT_NEAR(heavy.GetTransform().Position().y, 5, 1e-5f);  // it does not fall

    SceneObject& flat = s.Box("Flat", {0, 0, 0}, {0, 1, -2});
    EXPECT_FALSE(Physics::OverlapSphere(s.tw.world, {0, 0, 0}, 0.1f).empty());
    EXPECT_TRUE(s.tw.log->HasContaining(LogLevel::Warning, "\"Flat\""));
    EXPECT_EQ(flat.GetComponent<Collider>()->ClosestPoint({0, 0, 0}), Vec3(0));
}

TEST_F(BodiesTest, JointHoldsAHangingBodyAtItsAnchor) {
    for (Joint::Kind kind : {Joint::Kind::PointToPoint, Joint::Kind::ConeTwist}) {
        SCOPED_TRACE(static_cast<int>(kind));
        vxtest::PhysicsScene scene;
        SceneObject& limb = scene.Sphere("limb", {0, 0, 2}, 0.2f);
        limb.AddComponent<Rigidbody>();
        auto* joint = limb.AddComponent<Joint>();
        joint->type = kind;
        joint->anchor = {0, 0, -2};  // the world origin
        joint->swingSpan1 = joint->swingSpan2 = 120;
        scene.Steps(60);
        EXPECT_TRUE(joint->IsBuilt());
        Vec3 p = limb.GetTransform().Position();
        EXPECT_NEAR(glm::length(p), 2, 0.15f);
        EXPECT_LT(p.y, -0.3f);  // it swung down instead of falling away
    }
}

}  // namespace
