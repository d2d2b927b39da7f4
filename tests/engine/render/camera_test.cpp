#include <gtest/gtest.h>

#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "tests/support/test_world.h"

using namespace engine;
using engine::render::Camera;

namespace {

struct CameraFixture : ::testing::Test {
    vxtest::TestWorld tw;
    Camera* cam = nullptr;
    void SetUp() override {
        tw.world.Service<input::InputSystem>().SetScreenSize({540, 960});
        auto& o = tw.Create("Main Camera");
        o.SetTag("MainCamera");
        cam = o.AddComponent<Camera>();
        cam->fieldOfView = 50;
    }
    void Place(Vec3 position, Vec3 euler) {
        cam->GetTransform().SetPosition(position);
        cam->GetTransform().SetEulerAngles(euler);
    }
};

void ExpectNear(Vec3 a, Vec3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraFixture, WorldToScreenToWorldRoundTripsForSeveralPoses) {
    const struct {
        Vec3 position, euler;
    } poses[] = {{{0, 0, 0}, {0, 0, 0}}, {{0, 14, -9}, {55, 0, 0}}, {{3, 2, 1}, {20, 130, 5}}};
    const Vec3 points[] = {{0, 0, 10}, {2, -1, 6}, {-4, 3, 30}, {0.5f, 0.1f, 1}};
    for (auto& pose : poses) {
        Place(pose.position, pose.euler);
        for (Vec3 local : points) {
            Vec3 world = cam->GetTransform().TransformPoint(local);
            Vec3 screen = cam->WorldToScreenPoint(world);
            EXPECT_NEAR(screen.z, local.z, 1e-3f);
            ExpectNear(cam->ScreenToWorldPoint(screen), world, 1e-3f);
            ExpectNear(cam->ViewportToWorldPoint(cam->WorldToViewportPoint(world)), world, 1e-3f);
        }
    }
}

TEST_F(CameraFixture, LeftScreenEdgeIsXZeroAndPlusXIsOnTheRight) {
    Place({0, 0, 0}, {0, 0, 0});
    Vec3 edge = cam->ViewportToWorldPoint({0, 0.5f, 12});
    EXPECT_NEAR(cam->WorldToScreenPoint(edge).x, 0, 1e-3f);
    Vec3 centre = cam->WorldToScreenPoint({0, 0, 5});
    EXPECT_NEAR(centre.x, 270, 1e-3f);
    EXPECT_NEAR(centre.y, 480, 1e-3f);
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 5}).x, 270);
    EXPECT_GT(cam->WorldToScreenPoint({0, 1, 5}).y, 480);
}

TEST_F(CameraFixture, ScreenProjectionAgreesWithTheMatricesTheRendererUses) {
    Place({1, 12, -8}, {50, 10, 0});
    Mat4 vp = cam->ProjectionMatrix() * cam->ViewMatrix();
    for (Vec3 p : {Vec3(0, 0, 0), Vec3(3, 1, 4), Vec3(-2, 0, 6)}) {
        Vec4 clip = vp * Vec4(p, 1);
        Vec3 ndc = Vec3(clip) / clip.w;
        Vec3 vp01 = cam->WorldToViewportPoint(p);
        EXPECT_NEAR(vp01.x, ndc.x * 0.5f + 0.5f, 1e-4f);
        EXPECT_NEAR(vp01.y, ndc.y * 0.5f + 0.5f, 1e-4f);
    }
}

TEST_F(CameraFixture, ScreenPointToRayStartsOnTheNearPlaneAndPassesThroughThePoint) {
    Place({0, 10, -10}, {45, 0, 0});
    Vec3 target{2, 0, 3};
    auto ray = cam->ScreenPointToRay(cam->WorldToScreenPoint(target));
    EXPECT_NEAR(glm::dot(ray.origin - cam->GetTransform().Position(), cam->GetTransform().Forward()),
                cam->nearClipPlane, 1e-3f);
    float along = glm::dot(target - ray.origin, ray.direction);
    ExpectNear(ray.GetPoint(along), target, 1e-3f);
}

TEST_F(CameraFixture, MainIsTheFirstActiveEnabledCameraTaggedMainCamera) {
    auto& other = tw.Create("Other");
    other.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(tw.world), cam);
    cam->Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(tw.world), nullptr);
    other.SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(tw.world), other.GetComponent<Camera>());
}

}  // namespace
