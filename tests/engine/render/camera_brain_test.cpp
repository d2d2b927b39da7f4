#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/camera_brain.h"
#include "engine/render/virtual_camera.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace engine::render;

namespace {

struct BrainFixture : ::testing::Test {
    vxtest::TestWorld tw;
    CameraBrain* brain = nullptr;
    Camera* cam = nullptr;
    void SetUp() override {
        auto& o = tw.Create("Main Camera");
        o.SetTag("MainCamera");
        cam = o.AddComponent<Camera>();
        brain = o.AddComponent<CameraBrain>();
        brain->defaultBlendTime = 1;
    }
    VirtualCamera* Virtual(const std::string& name, Vec3 position, int priority, float fov = 60) {
        auto& o = tw.Create(name);
        o.GetTransform().SetPosition(position);
        auto* v = o.AddComponent<VirtualCamera>();
        v->priority = priority;
        v->fieldOfView = fov;
        return v;
    }
    Vec3 CameraPosition() const { return cam->GetTransform().Position(); }
};

TEST_F(BrainFixture, FollowsTheHighestPriorityAndBreaksTiesByMostRecentRaise) {
    auto* a = Virtual("A", {0, 0, 0}, 10);
    auto* b = Virtual("B", {10, 0, 0}, 5);
    tw.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    EXPECT_EQ(CameraPosition(), Vec3(0, 0, 0));
    brain->defaultBlendTime = 0;
    b->SetPriority(10);  // equal now, raised later: it wins
    tw.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
    EXPECT_EQ(CameraPosition(), Vec3(10, 0, 0));
    a->SetPriority(1);
    a->SetPriority(10);  // re-raised: back to A
    tw.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), a);
    a->Owner().SetActive(false);
    tw.Step();
    EXPECT_EQ(brain->ActiveVirtualCamera(), b);
}

TEST_F(BrainFixture, BlendsPositionAndFieldOfViewOverTheBlendTime) {
    Virtual("A", {0, 0, 0}, 10, 40);
    auto* b = Virtual("B", {10, 0, 0}, 1, 80);
    tw.Step();
    b->SetPriority(20);
    tw.Step();  // the switch: blend starts at A
    EXPECT_TRUE(brain->IsBlending());
    EXPECT_NEAR(CameraPosition().x, 0, 1e-4f);
    tw.Step(30);  // half of 1 s: eased in and out, so exactly half way
    EXPECT_NEAR(CameraPosition().x, 5, 1e-3f);
    EXPECT_NEAR(cam->fieldOfView, 60, 1e-2f);
    tw.Step(15);
    EXPECT_GT(CameraPosition().x, 7.5f);  // ease out: past the linear point
    EXPECT_LT(CameraPosition().x, 10);
    tw.Step(16);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(CameraPosition().x, 10, 1e-4f);
    EXPECT_NEAR(cam->fieldOfView, 80, 1e-4f);
}

TEST_F(BrainFixture, VirtualCameraFollowsWithOffsetAndLooksAtTrackedPoint) {
    auto& target = tw.Create("Car");
    target.GetTransform().SetPosition({4, 0, 2});
    target.GetTransform().SetEulerAngles({0, 90, 0});
    auto* v = Virtual("Follow", {0, 0, 0}, 10);
    v->SetFollow(&target);
    v->SetLookAt(&target);
    v->body.followOffset = {0, 10, -6};
    v->composer.trackedObjectOffset = {0, 1, 0};
    tw.Step();
    EXPECT_NEAR(glm::distance(CameraPosition(), Vec3(4, 10, -4)), 0, 1e-4f);
    Vec3 toAim = glm::normalize(Vec3(4, 1, 2) - CameraPosition());
    EXPECT_NEAR(glm::dot(cam->GetTransform().Forward(), toAim), 1, 1e-4f);
    v->body.binding = FollowBinding::TargetLocal;  // offset turns with the car (yaw 90: -z becomes -x)
    tw.Step();
    EXPECT_NEAR(glm::distance(CameraPosition(), Vec3(-2, 10, 2)), 0, 1e-3f);
}

TEST_F(BrainFixture, ABlendBetweenCamerasOnOneTargetKeepsItAtTheCentre) {
    auto& target = tw.Create("Car");
    target.GetTransform().SetPosition({2, 0, 3});
    auto* a = Virtual("Low front", {0, 0, 0}, 10);
    auto* b = Virtual("High behind", {0, 0, 0}, 1);
    a->body.followOffset = {-9, 6, 5};
    b->body.followOffset = {0, 20, -13};
    for (auto* v : {a, b}) {
        v->SetFollow(&target);
        v->SetLookAt(&target);
    }
    tw.Step();
    b->SetPriority(20);
    for (int frame = 0; frame < 62; ++frame) {  // the switch, then 1 s of blend
        tw.Step();
        const Vec3 toTarget = glm::normalize(target.GetTransform().Position() - CameraPosition());
        EXPECT_NEAR(glm::dot(cam->GetTransform().Forward(), toTarget), 1, 1e-4f) << "frame " << frame;
    }
    EXPECT_FALSE(brain->IsBlending());
}

}  // namespace
