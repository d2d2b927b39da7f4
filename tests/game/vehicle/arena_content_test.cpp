// The shipped main scene and arena level: a finger drives the player's car, and the level is wired
// (camera on the car, weapon slots, target areas, garage). Loads the real content, so a broken
// template, a lost reference or handling that no longer answers the stick shows up here.
#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/render/virtual_camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/camera_fov_controller.h"
#include "game/vehicle/car_joystick_binder.h"
#include "game/vehicle/joystick_controller.h"
#include "game/vehicle/persistant_data.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/target_area_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "tests/support/test_world.h"

namespace {

constexpr int kMainScene = 1;
const std::string kDriveRight = std::string(VX_FIXTURES) + "/input/drive_right.json";

/// The main scene loaded on its own (no boot wait): the level is in and the game started.
struct Arena {
    vxtest::TestWorld tw;
    Vortanix::PlayerController* player = nullptr;

    Arena() {
        // A returning player: a first run's "File not found" for the missing save file is not what
        // these tests look at.
        Vortanix::PersistantData{}.Save();
        tw.world.Service<engine::SceneManager>().LoadSceneNow(kMainScene);
        tw.Step(5);
        player = Vortanix::PlayerController::Instance();
    }
    engine::Vec3 Position() const { return player->Owner().GetTransform().Position(); }
    engine::Vec3 Forward() const { return player->Owner().GetTransform().Forward(); }
    /// Steps until the game clock reaches `t` seconds (the input script's clock).
    void StepTo(double t) {
        while (tw.world.GetTime().GameTimeExact() < t - 1e-9) tw.Step();
    }
};

TEST(ArenaContentTest, DraggingRightTurnsTheCarToPlusXAndLiftingCutsTheThrottle) {
    Arena a;
    ASSERT_NE(a.player, nullptr);
    ASSERT_TRUE(engine::input::PlayInputScript(a.tw.world, kDriveRight));
    auto* car = a.player->Car();
    auto* binder = a.player->Owner().GetComponent<CarJoystickBinder>();
    auto* joystick = JoystickController::Instance();
    ASSERT_TRUE(car && binder && joystick);

    a.StepTo(5.4);  // the car has settled on its wheels and waits
    const engine::Vec3 start = a.Position();
    EXPECT_LT(a.player->Speed(), 0.5f);
    EXPECT_GT(a.Forward().z, 0.99f) << "the car starts facing up the screen";
    EXPECT_TRUE(binder->IsInputBinded());

    // The script's finger goes down at 5.5 s and is 200 px right of where it landed from 5.6 s on.
    a.StepTo(6.1);
    EXPECT_TRUE(joystick->IsPressing());
    EXPECT_FLOAT_EQ(car->CurrentAcceleration, 1) << "200 px is past the joystick's rim: full stick";
    a.StepTo(7.0);
    EXPECT_GT(a.Forward().x, 0.97f) << "from a standstill the car faces the stick within 1.4 s";

    a.StepTo(8.55);  // just before the finger lifts
    const engine::Vec3 held = a.Position();
    const float speedAtRelease = a.player->Speed();
    EXPECT_GT(held.x - start.x, 6.f);
    EXPECT_GT(a.Forward().x, 0.97f);
    EXPECT_LT(std::abs(a.Forward().y), 0.1f) << "the car stays on its wheels";
    EXPECT_FALSE(binder->IsBreaking());

    a.StepTo(9.6);
    EXPECT_FALSE(joystick->IsPressing());
    EXPECT_FLOAT_EQ(car->CurrentAcceleration, 0);
    EXPECT_LT(a.player->Speed(), speedAtRelease * 0.7f) << "without throttle the car slows down";
    EXPECT_GT(a.Forward().x, 0.97f);
    EXPECT_EQ(a.tw.ErrorCount(), 0);
}

TEST(ArenaContentTest, StickFarBehindAMovingCarBrakes) {
    Arena a;
    ASSERT_NE(a.player, nullptr);
    // Up the screen (the car's own heading) for 1.5 s, then straight down: behind the car.
    const std::string script = (a.tw.dataDir / "reverse.json").string();
    std::ofstream(script) << R"({"events": [
        {"t": 1.0, "type": "down", "x": 540, "y": 960}, {"t": 1.05, "type": "move", "x": 540, "y": 1160},
        {"t": 2.5, "type": "move", "x": 540, "y": 760}, {"t": 4.0, "type": "up"}]})";
    ASSERT_TRUE(engine::input::PlayInputScript(a.tw.world, script));
    auto* binder = a.player->Owner().GetComponent<CarJoystickBinder>();

    a.StepTo(2.5);
    const float cruising = a.player->Speed();
    EXPECT_GT(cruising, 5.f);
    EXPECT_FALSE(binder->IsBreaking());
    a.StepTo(2.6);
    EXPECT_TRUE(binder->IsBreaking());
    EXPECT_TRUE(a.player->Car()->IsBreaking());
    a.StepTo(2.75);
    EXPECT_LT(a.player->Speed(), cruising - 3.f) << "the brake bites within a quarter of a second";
    EXPECT_LT(std::abs(a.Forward().y), 0.1f) << "hard braking does not tip the car";
    // Slow enough, the car stops braking and drives round toward the stick.
    a.StepTo(3.5);
    EXPECT_FALSE(binder->IsBreaking());
    EXPECT_LT(a.Forward().z, 0.5f);
}

TEST(ArenaContentTest, LevelIsWiredToTheCar) {
    Arena a;
    ASSERT_NE(a.player, nullptr);
    EXPECT_EQ(a.tw.ErrorCount(), 0);
    engine::World& w = a.tw.world;

    // The gameplay camera follows and frames the car, its lens driven by the car's speed.
    auto cameras = w.FindAll<engine::render::VirtualCamera>();
    auto onCar = std::find_if(cameras.begin(), cameras.end(), [&](auto* c) {
        return c->Follow() == &a.player->Owner() && c->LookAt() == &a.player->Owner();
    });
    ASSERT_NE(onCar, cameras.end());
    EXPECT_NE((*onCar)->GetComponent<CameraFovController>(), nullptr);
    EXPECT_GT((*onCar)->body.followOffset.y, 0);
    EXPECT_LT((*onCar)->body.followOffset.z, 0) << "behind the car";
    EXPECT_FALSE(w.FindObjectsWithTag("MainCamera").empty());

    // One slot per weapon kind; only the rifle is on at the start.
    RCarController* rig = a.player->RCarController();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->WeaponControllers.size(), 7u);
    EXPECT_EQ(rig->activeGuns, std::vector<Vortanix::WeaponType>{Vortanix::WeaponType::Rifle});

    ASSERT_TRUE(a.player->targetAreaController);
    const auto& areas = a.player->targetAreaController->targetAreas;
    ASSERT_EQ(areas.size(), 2u) << "cars, then people";
    for (const auto& area : areas) EXPECT_EQ(area.slots.size(), static_cast<std::size_t>(area.slotCount));

    ASSERT_NE(a.player->Health(), nullptr);
    EXPECT_GT(a.player->Health()->health, 0);
    EXPECT_EQ(w.FindObjectsWithTag("Garage").size(), 1u);
    EXPECT_GE(w.FindObjectsWithTag("Obstacle").size(), 4u);
}

}  // namespace
