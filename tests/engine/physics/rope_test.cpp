#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

#include "engine/core/type_registry.h"
#include "engine/physics/rope.h"
#include "tests/engine/physics/physics_test_scene.h"

using namespace engine;
using namespace engine::physics;
using vxtest::PhysicsScene;

namespace {

/// Drives its body like a car: 16 units/s with the heading swinging hard left and right.
struct Swerve : Component {
    float speed = 16, swing = 1.3f, rate = 4.5f;
    bool kinematic = true;
    float time = 0, heading = 0;
    Vec3 position{0, 1, 0};
    void OnPhysicsStep() override {
        auto* body = GetComponent<Rigidbody>();
        time += vxtest::kStep;
        heading = swing * std::sin(rate * time);
        const Vec3 velocity = Vec3(std::sin(heading), 0, std::cos(heading)) * speed;
        const Quat rotation = glm::angleAxis(heading, math::Up);
        if (kinematic) {
            position += velocity * vxtest::kStep;
            body->MovePosition(position);
            body->MoveRotation(rotation);
        } else {
            // A driven body: the wheels set the velocity along the heading every step.
            body->SetVelocity(velocity);
            body->SetAngularVelocity(Vec3(0, swing * rate * std::cos(rate * time), 0));
        }
    }
};

struct RopeScene : PhysicsScene {
    SceneObject* car = nullptr;
    Rigidbody* carBody = nullptr;
    Rope* rope = nullptr;
    SceneObject* ropeObject = nullptr;

    /// A car-sized body at (0, 1, 0) with a rope tied to its back, made inactive so tests set fields.
    void MakeCar(bool kinematic) {
        car = &Box("Car", {0, 1, 0}, {1.6f, 0.8f, 3});
        carBody = car->AddComponent<Rigidbody>();
        carBody->mass = 800;
        carBody->isKinematic = kinematic;
        carBody->useGravity = false;
        ropeObject = &tw.Create("Rope", car);
        ropeObject->SetActive(false);
        rope = ropeObject->AddComponent<Rope>();
        rope->startBody = carBody;
        rope->startAnchor = {0, 0, -1.5f};
        rope->length = 3;
        rope->segmentCount = 8;
        rope->segmentRadius = 0.06f;
    }
    /// A heavy ball below the rope object (so below the car), hanging from the rope's end.
    Rigidbody* HangBall(float mass = 20) {
        SceneObject& ball = Sphere("Ball", {0, -1, -3}, 0.4f, false, ropeObject);
        auto* body = ball.AddComponent<Rigidbody>();
        body->mass = mass;
        rope->endBody = body;
        rope->endAnchor = {0, 0.4f, 0};
        return body;
    }
};

float MaxStretchWhileSwerving(RopeScene& s, bool kinematicCar, int steps) {
    auto* swerve = s.car->AddComponent<Swerve>();
    swerve->kinematic = kinematicCar;
    s.ropeObject->SetActive(true);
    float worst = 0;
    for (int i = 0; i < steps; ++i) {
        s.Steps(1);
        worst = std::max(worst, std::abs(s.rope->PathLength() - s.rope->length) / s.rope->length);
    }
    return worst;
}

}  // namespace

TEST(Rope, KeepsItsLengthWhileTheCarSwerves) {
    struct Case {
        const char* name;
        bool kinematicCar;
        bool ball;
        bool collide;
    };
    for (const Case& c : {Case{"kinematic car, ball", true, true, true}, Case{"driven car, ball", false, true, true},
                          Case{"kinematic car, free end", true, false, true},
                          Case{"driven car, ball, links pass through all", false, true, false}}) {
        SCOPED_TRACE(c.name);
        RopeScene s;
        s.MakeCar(c.kinematicCar);
        s.rope->collideSegments = c.collide;
        Rigidbody* ball = c.ball ? s.HangBall() : nullptr;
        const float stretch = MaxStretchWhileSwerving(s, c.kinematicCar, 200);
        EXPECT_LT(stretch, 0.03f);
        EXPECT_TRUE(s.rope->IsRunning());
        // The car really went somewhere, and the rope and ball came along.
        const Vec3 anchor = s.car->GetTransform().TransformPoint(s.rope->startAnchor);
        EXPECT_GT(glm::length(s.car->GetTransform().Position()), 30.f);
        EXPECT_LT(glm::distance(anchor, s.rope->EndPosition()), s.rope->length * 1.03f);
        if (ball) {
            EXPECT_LT(glm::distance(ball->Position(), s.rope->EndPosition()), 0.41f + 0.05f);
        }
    }
}

TEST(Rope, HangingBallIsPulledInToTheRopesEndAndHangsBelowTheAnchor) {
    RopeScene s;
    s.MakeCar(true);
    Rigidbody* ball = s.HangBall();
    ball->GetTransform().SetPosition({0, -6, -1.5f});  // 7.4 below the anchor: farther than the rope reaches
    s.ropeObject->SetActive(true);
    const Vec3 anchor = s.car->GetTransform().TransformPoint(s.rope->startAnchor);
    EXPECT_NEAR(glm::distance(anchor, ball->GetTransform().TransformPoint(s.rope->endAnchor)), 3.f, 1e-3f);
    s.Steps(100);
    const Vec3 end = s.rope->EndPosition();
    EXPECT_NEAR(end.x, anchor.x, 0.02f);
    EXPECT_NEAR(end.z, anchor.z, 0.02f);
    EXPECT_NEAR(end.y, anchor.y - 3.f, 0.05f);
    EXPECT_EQ(s.rope->Points().size(), 9u);
}

TEST(Rope, SlackBetweenTheEndsIsLaidAsAnArchThatFallsIntoPlace) {
    RopeScene s;
    s.MakeCar(true);
    Rigidbody* ball = s.HangBall();
    ball->GetTransform().SetPosition({0, 0.6f, -2.5f});  // 1 behind the anchor, rope 3 long
    s.ropeObject->SetActive(true);
    const Vec3 anchor = s.car->GetTransform().TransformPoint(s.rope->startAnchor);
    EXPECT_NEAR(ball->Position().z, -2.5f, 1e-4f);  // not moved: within reach
    float highest = -1e9f;
    for (Vec3 p : s.rope->Points()) highest = std::max(highest, p.y);
    EXPECT_GT(highest, anchor.y);
    EXPECT_NEAR(s.rope->PathLength(), 3.f, 1e-3f);
    float lowest = 1e9f;
    for (int i = 0; i < 100; ++i) {
        s.Steps(1);
        lowest = std::min(lowest, s.rope->EndPosition().y);
        EXPECT_LT(s.rope->PathLength(), 3.f * 1.03f);
    }
    EXPECT_LT(lowest, anchor.y - 1.f);  // it fell until the rope caught it
}

TEST(Rope, LinksTouchNeitherEachOtherNorTheBodiesTheyTie) {
    // The rope starts inside the car's box and folds onto itself on the floor: links that collided
    // with the car or with each other would report contacts and be thrown about.
    std::vector<std::string> contacts;  // outlives the scene, whose teardown still reports exits
    RopeScene s;
    s.Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
    s.MakeCar(true);
    s.rope->startAnchor = {0, 0, 0};
    s.rope->length = 4;
    s.HangBall(2)->GetTransform().SetPosition({0, 0.4f, -3});  // on the floor behind the car
    s.ropeObject->SetActive(true);
    for (Rigidbody* link : s.rope->Segments()) vxtest::Listen(link->Owner(), contacts);
    s.Steps(150);
    for (const std::string& c : contacts) {
        EXPECT_EQ(c.find(":Car"), std::string::npos) << c;
        EXPECT_EQ(c.find(":Rope link"), std::string::npos) << c;
        EXPECT_EQ(c.find(":Ball"), std::string::npos) << c;
    }
    // The links do meet the floor, which they are free to touch.
    EXPECT_NE(std::find_if(contacts.begin(), contacts.end(),
                           [](const std::string& c) { return c.find(":CE:Floor") != std::string::npos; }),
              contacts.end());
    EXPECT_LT(s.rope->PathLength(), 4 * 1.03f);
}

TEST(Rope, LinksRestOnTheFloorOnlyWhenTheyCollide) {
    for (bool collide : {true, false}) {
        SCOPED_TRACE(collide ? "colliding links" : "links that pass through");
        RopeScene s;
        s.Box("Floor", {0, -0.5f, 0}, {20, 1, 20});
        s.MakeCar(true);
        s.rope->collideSegments = collide;  // free end, 3 long, laid out level 1 above the floor
        s.rope->layDirection = {0, 0, -1};
        s.rope->drag = 2;
        s.ropeObject->SetActive(true);
        s.Steps(150);
        float lowest = 1e9f;
        for (Vec3 p : s.rope->Points()) lowest = std::min(lowest, p.y);
        if (collide)
            EXPECT_GT(lowest, -0.02f);
        else
            EXPECT_LT(lowest, -1.5f);
    }
}

TEST(Rope, StiffnessStraightensTheBendsBetweenLinks) {
    // Laid out level and let fall, a limp rope whips into sharp bends; a stiff one falls as a bow.
    float sharpest[2] = {};
    for (int i = 0; i < 2; ++i) {
        RopeScene s;
        s.MakeCar(true);
        s.rope->layDirection = {0, 0, -1};
        s.rope->collideSegments = false;
        s.rope->stiffness = i == 0 ? 0.f : 1.f;
        s.ropeObject->SetActive(true);
        for (int step = 0; step < 60; ++step) {
            s.Steps(1);
            const std::vector<Rigidbody*> links = s.rope->Segments();
            for (std::size_t k = 1; k < links.size(); ++k)
                sharpest[i] = std::max(sharpest[i], math::Angle(links[k - 1]->Rotation() * math::Up,
                                                                links[k]->Rotation() * math::Up));
        }
    }
    EXPECT_GT(sharpest[0], 60.f);
    EXPECT_LT(sharpest[1], sharpest[0] * 0.75f);
}

TEST(Rope, StopsWithItsObjectAndStartsAgainLaidOutAfresh) {
    RopeScene s;
    s.MakeCar(true);
    Rigidbody* ball = s.HangBall();
    s.ropeObject->SetActive(true);
    s.Steps(20);
    std::vector<Rigidbody*> links = s.rope->Segments();
    ASSERT_EQ(links.size(), 8u);
    s.ropeObject->SetActive(false);
    EXPECT_FALSE(s.rope->IsRunning());
    EXPECT_EQ(links[0]->Native(), nullptr);
    EXPECT_EQ(ball->Native(), nullptr);
    s.Steps(2);
    // Moved while hidden: the rope starts again from where the car is now.
    s.car->GetTransform().SetPosition({10, 1, 0});
    s.ropeObject->SetActive(true);
    EXPECT_TRUE(s.rope->IsRunning());
    EXPECT_NEAR(s.rope->PathLength(), 3.f, 1e-3f);
    s.Steps(30);
    EXPECT_NEAR(s.rope->EndPosition().x, 10.f, 1.f);
    EXPECT_LT(std::abs(s.rope->PathLength() - 3.f), 0.09f);
}

TEST(Rope, BetweenTwoBodiesTheFixedOneIsNotMovedAndTheSlackSags) {
    RopeScene s;
    s.MakeCar(true);
    SceneObject& post = s.Box("Post", {0, 1, -3.5f}, {0.3f, 2, 0.3f});
    auto* postBody = post.AddComponent<Rigidbody>();
    postBody->isKinematic = true;
    s.rope->endBody = postBody;  // its anchor 2 from the car's, the rope 3 long
    s.ropeObject->SetActive(true);
    s.Steps(100);
    EXPECT_EQ(post.GetTransform().Position(), Vec3(0, 1, -3.5f));
    EXPECT_NEAR(s.rope->EndPosition().z, -3.5f, 1e-4f);
    float lowest = 1e9f;
    for (Vec3 p : s.rope->Points()) lowest = std::min(lowest, p.y);
    EXPECT_LT(lowest, 1 - 0.8f);  // hangs between them
    EXPECT_LT(std::abs(s.rope->PathLength() - 3.f), 0.09f);
}

TEST(Rope, EachLinkGetsTheVisualComponentsScaledToIt) {
    RopeScene s;
    s.MakeCar(true);
    nlohmann::json visual = nlohmann::json::parse(R"([{"type": "SphereCollider", "radius": 0.25, "isTrigger": true},
                                                       {"type": "NoSuchComponent"}])");
    engine::FieldContext ctx;
    s.rope->segmentVisual.ReadJson(visual, ctx);
    s.ropeObject->SetActive(true);
    for (Rigidbody* link : s.rope->Segments()) {
        Transform* v = link->GetTransform().Find("Visual");
        ASSERT_NE(v, nullptr);
        auto* sphere = v->Owner().GetComponent<SphereCollider>();
        ASSERT_NE(sphere, nullptr);
        EXPECT_FLOAT_EQ(sphere->radius, 0.25f);
        EXPECT_TRUE(sphere->isTrigger);
        // A shape one unit across and one tall spans the link (3 / 8 long) and its rounded ends.
        EXPECT_NEAR(v->LocalScale().x, 0.12f, 1e-5f);
        EXPECT_NEAR(v->LocalScale().y, 0.375f + 0.12f, 1e-5f);
    }
    EXPECT_TRUE(s.tw.HasError("Rope on \"Rope\": segmentVisual: [1]: unknown component type \"NoSuchComponent\""));
}

TEST(Rope, BadFieldsLeaveTheRopeOffWithAnErrorNamingTheField) {
    struct Case {
        const char* error;
        void (*spoil)(Rope&);
    };
    const Case cases[] = {
        {"Rope on \"Rope\": segmentCount is 0, must be 1 to 64; the rope stays off", [](Rope& r) { r.segmentCount = 0; }},
        {"Rope on \"Rope\": length is -1, must be above 0; the rope stays off", [](Rope& r) { r.length = -1; }},
        {"Rope on \"Rope\": segmentRadius is 0, must be above 0; the rope stays off", [](Rope& r) { r.segmentRadius = 0; }},
        {"Rope on \"Rope\": stiffness is 2, must be 0 to 1; the rope stays off", [](Rope& r) { r.stiffness = 2; }},
        {"Rope on \"Rope\": startBody is not set; the rope stays off", [](Rope& r) { r.startBody = nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        RopeScene s;
        s.MakeCar(true);
        c.spoil(*s.rope);
        s.ropeObject->SetActive(true);
        EXPECT_TRUE(s.tw.HasError(c.error));
        EXPECT_FALSE(s.rope->IsRunning());
        EXPECT_EQ(s.ropeObject->GetTransform().ChildCount(), 0u);
        s.Steps(5);  // and the game goes on
        EXPECT_TRUE(s.rope->Points().empty());
    }
}
