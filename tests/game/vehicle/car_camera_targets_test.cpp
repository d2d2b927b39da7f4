// The cameras of the main scene follow the player's car of the level loaded now: a level load
// replaces the car, and the cameras move to the new one.
#include "game/vehicle/car_camera_targets.h"

#include <gtest/gtest.h>

#include "engine/input/touch_input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera_brain.h"
#include "engine/render/virtual_camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/core/action_manager.h"
#include "game/core/camera_manager.h"
#include "game/core/core_manager.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/camera_fov_controller.h"
#include "game/vehicle/persistant_data.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "tests/support/test_world.h"

namespace {

using engine::render::VirtualCamera;
using Managers::CameraManager;

struct CameraRig {
    vxtest::TestWorld tw;
    Managers::ActionManager* actions = tw.CreateWith<Managers::ActionManager>("actions");
    CameraManager* manager = nullptr;
    VirtualCamera* start = nullptr;
    VirtualCamera* inGame = nullptr;

    CameraRig() {
        engine::World::CreationBatch batch(tw.world);
        auto& o = tw.Create("Cameras");
        manager = o.AddComponent<CameraManager>();
        o.AddComponent<Vortanix::CarCameraTargets>();
        start = tw.CreateWith<VirtualCamera>("start", &o);
        inGame = tw.CreateWith<VirtualCamera>("in-game", &o);
        manager->virtualCameras = {{CameraManager::StartCamera, engine::Ref<VirtualCamera>(start)},
                                   {CameraManager::InGameCamera, engine::Ref<VirtualCamera>(inGame)}};
    }
    engine::SceneObject& MakeCar(const std::string& name) {
        engine::World::CreationBatch batch(tw.world);
        auto& car = tw.Create(name);
        car.AddComponent<engine::physics::Rigidbody>();
        car.AddComponent<engine::physics::BoxCollider>();
        car.AddComponent<engine::vehicle::VehicleController>();
        car.AddComponent<Vortanix::HealthController>();
        car.AddComponent<RCarController>();
        car.AddComponent<Vortanix::PlayerController>();
        return car;
    }
    bool Frames(const engine::SceneObject* car) const {
        for (auto* c : {start, inGame})
            if (c->Follow() != car || c->LookAt() != car) return false;
        return true;
    }
};

TEST(CarCameraTargets, CamerasFollowTheCarOfEachNewLevel) {
    CameraRig r;
    engine::SceneObject& first = r.MakeCar("car 1");
    r.tw.Step();
    EXPECT_TRUE(r.Frames(&first)) << "a car in place at the first frame is framed at once";

    // What a level load does: the old content goes at once, the new one is made, then the event.
    r.tw.world.DestroyNow(first);
    engine::SceneObject& second = r.MakeCar("car 2");
    r.actions->OnNewLevelLoaded.Raise();
    EXPECT_TRUE(r.Frames(&second));
    r.tw.Step(2);
    EXPECT_TRUE(r.Frames(&second));
    EXPECT_EQ(r.tw.ErrorCount(), 0);
}

TEST(CarCameraTargets, ALevelLoadedAfterTheFirstFrameIsFramedWhenItArrives) {
    CameraRig r;
    r.tw.Step();
    EXPECT_TRUE(r.Frames(nullptr));
    engine::SceneObject& car = r.MakeCar("car");
    r.actions->OnNewLevelLoaded.Raise();
    EXPECT_TRUE(r.Frames(&car));
    EXPECT_EQ(r.manager->CurrentStatus(), CameraManager::StartCamera);
}

TEST(CarCameraTargets, TheMainSceneFramesTheCarOfTheNextLevelFromItsStartCamera) {
    vxtest::TestWorld tw;
    Vortanix::PersistantData{.TutorialDone = true}.Save();  // a returning player, past the tutorial
    tw.world.Service<engine::SceneManager>().LoadSceneNow(1);
    tw.Step(5);
    auto* core = Managers::CoreManager::Instance();
    auto* cameras = CameraManager::Instance();
    auto* brain = tw.world.FindFirst<engine::render::CameraBrain>();
    auto* gameplay = tw.world.FindFirst<CameraFovController>()->GetComponent<VirtualCamera>();
    ASSERT_TRUE(core && cameras && brain && gameplay);
    // Whether the scene starts by itself or waits for a tap, the start camera frames the car until then.
    auto play = [&] {
        if (core->IsGameStarted()) return;
        EXPECT_EQ(cameras->CurrentStatus(), CameraManager::StartCamera);
        core->StartGame();
        tw.Step();
    };
    play();
    EXPECT_EQ(cameras->CurrentStatus(), CameraManager::InGameCamera);
    engine::Ref<engine::SceneObject> firstCar(&Vortanix::PlayerController::Instance()->Owner());
    EXPECT_EQ(gameplay->Follow(), firstCar.Get());

    core->WinGame();
    tw.Step();
    EXPECT_EQ(cameras->CurrentStatus(), CameraManager::WinCamera);
    core->IncreaseLevel();  // the next level is in place at once; its game starts a frame later
    EXPECT_FALSE(firstCar) << "the level's car went with it";
    engine::SceneObject* car = &Vortanix::PlayerController::Instance()->Owner();
    EXPECT_EQ(cameras->CurrentStatus(), CameraManager::StartCamera);
    for (const auto& v : cameras->virtualCameras) {
        EXPECT_EQ(v.camera->Follow(), car) << v.camera->Owner().Name();
        EXPECT_EQ(v.camera->LookAt(), car) << v.camera->Owner().Name();
    }
    tw.Step(3);
    play();
    EXPECT_EQ(brain->ActiveVirtualCamera(), gameplay);
    EXPECT_EQ(tw.ErrorCount(), 0);
}

}  // namespace
