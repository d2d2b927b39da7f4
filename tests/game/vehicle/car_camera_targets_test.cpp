// The cameras of the main scene follow the player's car of the level loaded now: a level load
// replaces the car, and the cameras move to the new one.
#include <gtest/gtest.h>

#include "engine/input/touch_input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/virtual_camera.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/core/action_manager.h"
#include "game/core/camera_manager.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/car_camera_targets.h"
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

}  // namespace
