// The camera manager's states by priority, the main camera's field test, the follower and the
// sideways ratio aligner of the in-game camera.
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/render/camera_brain.h"
#include "engine/render/virtual_camera.h"
#include "game/core/camera_manager.h"
#include "game/core/camera_ratio_aligner.h"
#include "game/core/target_follower.h"

using namespace vxtest;
using engine::Vec3;
using engine::render::VirtualCamera;
using Managers::CameraManager;

namespace {

struct Cameras : CoreFixture {
    CameraManager* manager = nullptr;
    engine::render::CameraBrain* brain = nullptr;
    std::vector<VirtualCamera*> cams;

    /// A main camera with its brain, and one virtual camera per listed state.
    explicit Cameras(std::vector<CameraManager::CameraStatus> states) {
        AddManagers(true, /*autoStart=*/false);
        auto& main = tw.Create("Main Camera");
        main.SetTag("MainCamera");
        main.AddComponent<engine::render::Camera>();
        brain = main.AddComponent<engine::render::CameraBrain>();
        manager = tw.CreateWith<CameraManager>("Cameras");
        for (auto state : states) {
            cams.push_back(tw.CreateWith<VirtualCamera>("cam", &manager->Owner()));
            manager->virtualCameras.push_back({state, engine::Ref<VirtualCamera>(cams.back())});
        }
        tw.Step();
    }
    std::vector<int> Priorities() const {
        std::vector<int> p;
        for (auto* c : cams) p.push_back(c->Priority());
        return p;
    }
};

}  // namespace

TEST(CameraManager, EachStateRaisesItsCamerasAndTheBrainFollows) {
    Cameras c({CameraManager::StartCamera, CameraManager::InGameCamera, CameraManager::InGameCamera,
               CameraManager::LostCamera});
    EXPECT_EQ(c.manager->CurrentStatus(), CameraManager::StartCamera);
    EXPECT_EQ(c.Priorities(), (std::vector<int>{10, 1, 1, 1}));
    EXPECT_EQ(c.manager->brain.Get(), c.brain) << "looked up on the main camera";
    EXPECT_NE(c.manager->MainCamera(), nullptr);
    EXPECT_EQ(c.brain->ActiveVirtualCamera(), c.cams[0]);

    c.core->StartGame();
    c.tw.Step();
    EXPECT_EQ(c.manager->CurrentStatus(), CameraManager::InGameCamera);
    EXPECT_EQ(c.Priorities(), (std::vector<int>{1, 10, 10, 1}));
    EXPECT_TRUE(c.brain->ActiveVirtualCamera() == c.cams[1] || c.brain->ActiveVirtualCamera() == c.cams[2]);

    // No win camera here: every camera passive, the state still recorded.
    c.core->WinGame();
    EXPECT_EQ(c.manager->CurrentStatus(), CameraManager::WinCamera);
    EXPECT_EQ(c.Priorities(), (std::vector<int>{1, 1, 1, 1}));

    // The next level shows the start camera again before the next game starts.
    c.actions->OnNewLevelLoaded.Raise();
    EXPECT_EQ(c.manager->CurrentStatus(), CameraManager::StartCamera);
    EXPECT_EQ(c.Priorities(), (std::vector<int>{10, 1, 1, 1}));
    c.tw.Step();
    EXPECT_EQ(c.brain->ActiveVirtualCamera(), c.cams[0]);

    c.core->StartGame();
    c.core->LostGame();
    EXPECT_EQ(c.manager->CurrentStatus(), CameraManager::LostCamera);
    EXPECT_EQ(c.Priorities(), (std::vector<int>{1, 1, 1, 10}));
}

TEST(CameraManager, TargetsAreSetPerStateAndOneCameraMayServeSeveral) {
    Cameras c({CameraManager::StartCamera, CameraManager::InGameCamera});
    c.manager->virtualCameras.push_back({CameraManager::WinCamera, engine::Ref<VirtualCamera>(c.cams[1])});
    auto& car = c.tw.Create("car");
    c.manager->SetFollowTarget(CameraManager::InGameCamera, &car);
    c.manager->SetLookAtTarget(CameraManager::StartCamera, &car);
    EXPECT_EQ(c.cams[1]->Follow(), &car);
    EXPECT_EQ(c.cams[1]->LookAt(), nullptr);
    EXPECT_EQ(c.cams[0]->Follow(), nullptr);
    EXPECT_EQ(c.cams[0]->LookAt(), &car);
    c.manager->SetCameraStatus(CameraManager::WinCamera);
    EXPECT_EQ(c.Priorities(), (std::vector<int>{1, 10}));
}

TEST(CameraManager, PositionInCameraFieldIsStrictlyInsideTheScreen) {
    TestWorld tw;
    EXPECT_FALSE(CameraManager::IsPositionInCameraField(Vec3(0, 0, 10))) << "no main camera";
    auto& o = tw.Create("Main Camera");
    o.SetTag("MainCamera");
    auto* cam = o.AddComponent<engine::render::Camera>();
    const engine::Vec2 size = cam->PixelSize();
    struct Case {
        engine::Vec2 screen;
        bool inside;
    };
    for (Case k : {Case{{size.x / 2, size.y / 2}, true}, Case{{0, size.y / 2}, false}, Case{{1, size.y / 2}, true},
                   Case{{size.x, size.y / 2}, false}, Case{{size.x / 2, 0}, false}, Case{{size.x / 2, size.y}, false},
                   Case{{-5, size.y / 2}, false}}) {
        const Vec3 world = cam->ScreenToWorldPoint(Vec3(k.screen, 10));
        EXPECT_EQ(CameraManager::IsPositionInCameraField(world), k.inside) << k.screen.x << "," << k.screen.y;
    }
}

TEST(TargetFollower, FollowsTheChosenAxesJumpingOrPartWay) {
    struct Case {
        const char* name;
        bool followY, preserveOffset, lerp;
        Vec3 expected;
    };
    // Follower starts at (0, 5, 0), the target at (1, 0, 1) and moves to (3, 0, 4); one step of 0.1 s.
    for (Case k :
         {Case{"all axes", true, false, false, {3, 0, 4}}, Case{"own height kept", false, false, false, {3, 5, 4}},
          Case{"offset on following axes only", false, true, false, {2, 5, 3}},
          Case{"half way at 5 per second", false, false, true, {1.5f, 5, 2}}}) {
        TestWorld tw;
        auto& target = tw.Create("target");
        target.GetTransform().SetPosition({1, 0, 1});
        auto& o = tw.Create("follower");
        o.GetTransform().SetPosition({0, 5, 0});
        Helpers::TargetFollower* f = nullptr;
        {
            engine::World::CreationBatch batch(tw.world);
            f = o.AddComponent<Helpers::TargetFollower>();
            f->target.Reset(&target);
            f->followPosition = true;
            f->followPosY = k.followY;
            f->preserveOffset = k.preserveOffset;
            f->followPositionWithLerp = k.lerp;
            f->followPositionLerpSpeed = 5;
        }
        EXPECT_EQ(f->followPositionOffset, Vec3(-1, 5, -1));
        target.GetTransform().SetPosition({3, 0, 4});
        f->Follow(0.1f);
        const Vec3 p = o.GetTransform().Position();
        EXPECT_NEAR(glm::distance(p, k.expected), 0, 1e-4f) << k.name << ": " << p.x << "," << p.y << "," << p.z;
    }
}

TEST(TargetFollower, CopiesRotationAndDoesNothingWithoutATarget) {
    TestWorld tw;
    auto& target = tw.Create("target");
    target.GetTransform().SetRotation(engine::math::FromEuler({0, 90, 0}));
    auto* f = tw.CreateWith<Helpers::TargetFollower>("follower");
    f->followRotation = f->followPosition = true;
    f->Follow(0.1f);
    EXPECT_EQ(f->GetTransform().Rotation(), engine::Quat(1, 0, 0, 0)) << "no target yet";
    f->target.Reset(&target);
    f->updateMethod = Core::Enums::UpdateMethod::AfterEveryFrame;
    tw.Step();
    EXPECT_GT(glm::dot(f->GetTransform().Rotation(), target.GetTransform().Rotation()), 0.9999f);
}

namespace {

struct Aligner : CoreFixture {
    VirtualCamera* cam = nullptr;
    Helpers::CameraRatioAligner* aligner = nullptr;
    engine::SceneObject& car = tw.Create("car");

    /// A camera following and/or looking at the car, its game started.
    Aligner(bool follow, bool lookAt) {
        AddManagers(true, /*autoStart=*/false);
        car.GetTransform().SetPosition({2, 0, 0});
        auto& o = tw.Create("GameplayCamera");
        cam = o.AddComponent<VirtualCamera>();
        cam->SetFollow(follow ? &car : nullptr);
        cam->SetLookAt(lookAt ? &car : nullptr);
        cam->body.followOffset = {0, 20, -13};
        cam->composer.trackedObjectOffset = {0, 0, 2.5f};
        aligner = o.AddComponent<Helpers::CameraRatioAligner>();
        aligner->ratio = 0.5f;
        tw.Step();
        core->StartGame();
    }
};

}  // namespace

TEST(CameraRatioAligner, FollowsTheChosenShareOfTheSidewaysMovement) {
    Aligner a(true, true);
    EXPECT_EQ(a.aligner->aim.Get(), &a.car);
    a.car.GetTransform().SetPosition({6, 0, 3});
    a.tw.Step();
    EXPECT_FLOAT_EQ(a.cam->body.followOffset.x, -2) << "4 sideways at ratio 0.5: the camera goes 2";
    EXPECT_FLOAT_EQ(a.cam->composer.trackedObjectOffset.x, -2);
    EXPECT_FLOAT_EQ(a.cam->body.followOffset.z, -13);
    EXPECT_EQ(a.tw.ErrorCount(), 0);
}

TEST(CameraRatioAligner, DifferentTargetsAreAnErrorAndTheAlignerGoes) {
    Aligner a(true, false);
    EXPECT_TRUE(a.tw.HasError("Camera follow and look at target must be equal"));
    a.car.GetTransform().SetPosition({6, 0, 3});
    a.tw.Step();
    EXPECT_EQ(a.cam->GetComponent<Helpers::CameraRatioAligner>(), nullptr);
    EXPECT_FLOAT_EQ(a.cam->body.followOffset.x, 0);
}

TEST(CameraRatioAligner, EmptyTargetsLeaveTheCameraAloneUntilAGameStartsWithACar) {
    Aligner a(false, false);
    a.cam->body.followOffset.x = 0.75f;
    a.tw.Step(3);
    EXPECT_EQ(a.tw.ErrorCount(), 0);
    EXPECT_FLOAT_EQ(a.cam->body.followOffset.x, 0.75f);
    EXPECT_NE(a.cam->GetComponent<Helpers::CameraRatioAligner>(), nullptr);

    // The car of the next level arrives; the next game start aims at it.
    a.core->WinGame();
    a.cam->SetFollow(&a.car);
    a.cam->SetLookAt(&a.car);
    a.core->StartGame();
    a.car.GetTransform().SetPosition({4, 0, 0});
    a.tw.Step();
    EXPECT_FLOAT_EQ(a.cam->body.followOffset.x, -1);
}
