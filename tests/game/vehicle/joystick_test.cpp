#include <gtest/gtest.h>

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/core/platform.h"
#include "engine/input/input_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/virtual_camera.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/vehicle/camera_fov_controller.h"
#include "game/vehicle/car_joystick_binder.h"
#include "game/vehicle/joystick_controller.h"
#include "game/vehicle/player_controller.h"
#include "tests/support/test_world.h"

namespace {

TEST(JoystickTest, KnobStaysOnTheRimAndTheCentreGivesNothing) {
    vxtest::TestWorld tw;
    auto* joystick = tw.CreateWith<JoystickController>("joystick");
    tw.Step();
    const float h = 1920;  // the headless screen height
    const float radius = joystick->CenterHeight() * h;
    ASSERT_GT(radius, 0);
    std::vector<JoystickController::JoystickData> readings;
    joystick->OnJoystickUpdate.Connect([&](const auto& d) { readings.push_back(d); });

    joystick->HandleFingerDown({500, 500});
    joystick->HandleFingerUpdate({500 + 3 * radius, 500}, {3 * radius, 0});
    ASSERT_EQ(readings.size(), 1u);
    EXPECT_NEAR(readings[0].NormalizedMagnitude, 1, 1e-4);
    EXPECT_NEAR(readings[0].ScreenMagnitude, radius, 1e-3);
    EXPECT_NEAR(readings[0].Direction.x, 1, 1e-5);

    joystick->HandleFingerUpdate({500, 500}, {0, 0});
    EXPECT_EQ(readings[1].Direction, engine::Vec2(0));
    EXPECT_FLOAT_EQ(readings[1].NormalizedMagnitude, 0);
}

// One thumb steers: a finger that lands on a button, or a second finger, leaves the stick alone.
TEST(JoystickTest, OnlyTheFirstFingerOffTheButtonsSteers) {
    vxtest::TestWorld tw;
    auto& input = tw.world.Service<engine::input::InputSystem>();
    input.requireTouchComponent = false;
    input.overUiTest = [](engine::Vec2 p) { return p.y > 1700; };  // a button strip at the top
    auto* joystick = tw.CreateWith<JoystickController>("joystick");
    bool pressing = false;
    int starts = 0;
    engine::ScopedConnection start = joystick->OnJoystickStart.Connect([&](const auto&) { pressing = true, ++starts; });
    engine::ScopedConnection end = joystick->OnJoystickEnd.Connect([&](const auto&) { pressing = false; });
    tw.Step();
    input.InjectFingerDown(1, {900, 1800});
    tw.Step();
    EXPECT_FALSE(pressing) << "a tap on a button";
    input.InjectFingerDown(0, {500, 500});
    tw.Step();
    ASSERT_TRUE(pressing);
    input.InjectFingerDown(2, {800, 500});
    input.InjectFingerMove(2, {1000, 500});
    input.InjectFingerUp(1);
    tw.Step();
    EXPECT_TRUE(pressing) << "other fingers going up do not lift the thumb";
    EXPECT_EQ(starts, 1);
    EXPECT_FLOAT_EQ(joystick->Data().CenterPosition.x, 500);
    input.InjectFingerUp(0);
    tw.Step();
    EXPECT_FALSE(pressing);
}

// A quick swipe can land and move within one frame: the stick centres where the thumb landed and
// already points the way it moved.
TEST(JoystickTest, AThumbThatLandsAndMovesInOneFrameSteersFromWhereItLanded) {
    vxtest::TestWorld tw;
    auto& input = tw.world.Service<engine::input::InputSystem>();
    input.requireTouchComponent = false;
    auto* joystick = tw.CreateWith<JoystickController>("joystick");
    tw.Step();
    input.InjectFingerDown(0, {500, 500});
    input.InjectFingerMove(0, {700, 500});
    tw.Step();
    EXPECT_FLOAT_EQ(joystick->Data().CenterPosition.x, 500);
    EXPECT_NEAR(joystick->Data().Direction.x, 1, 1e-5);
    EXPECT_GT(joystick->Data().NormalizedMagnitude, 0);
}

// Two thumbs on a phone: SDL's touch events, pumped by the window back end, reach the joystick, which
// follows the first finger and ignores the second, also while the second moves and lifts.
TEST(JoystickTest, SdlTouchesSteerWithTheFirstFingerOnly) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the GL driver's own allocations outlive its unloading
#endif
    vxtest::TestWorld tw;
    auto& input = tw.world.Service<engine::input::InputSystem>();
    input.requireTouchComponent = false;
    engine::PlatformOptions options;
    options.width = 270;
    options.height = 480;
    auto platform = engine::Platform::Create("sdl", options);
    ASSERT_TRUE(platform);
    if (!platform->Start(tw.world)) GTEST_SKIP() << "no window on this machine: " << SDL_GetError();
    auto* joystick = tw.CreateWith<JoystickController>("joystick");
    bool pressing = false;
    engine::ScopedConnection start = joystick->OnJoystickStart.Connect([&](const auto&) { pressing = true; });
    engine::ScopedConnection end = joystick->OnJoystickEnd.Connect([&](const auto&) { pressing = false; });
    auto touch = [](Uint32 type, SDL_FingerID finger, float x, float yFromTop) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = yFromTop;
        e.tfinger.pressure = 1;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    };
    auto frame = [&] {
        ASSERT_TRUE(platform->PumpEvents(tw.world));
        tw.Step();
    };
    frame();

    touch(SDL_FINGERDOWN, 70, 0.5f, 0.75f);
    frame();
    ASSERT_TRUE(pressing);
    EXPECT_FLOAT_EQ(joystick->Data().CenterPosition.x, 135);  // SDL's fractions, in pixels from the lower left
    EXPECT_FLOAT_EQ(joystick->Data().CenterPosition.y, 120);
    touch(SDL_FINGERMOTION, 70, 0.9f, 0.75f);
    frame();
    EXPECT_NEAR(joystick->Data().Direction.x, 1, 1e-4);

    touch(SDL_FINGERDOWN, 71, 0.5f, 0.3f);
    touch(SDL_FINGERMOTION, 71, 0.1f, 0.3f);
    frame();
    EXPECT_NEAR(joystick->Data().Direction.x, 1, 1e-4) << "the second finger does not steer";
    EXPECT_FLOAT_EQ(joystick->Data().CenterPosition.x, 135);
    touch(SDL_FINGERUP, 71, 0.1f, 0.3f);
    frame();
    EXPECT_TRUE(pressing) << "the second finger lifting leaves the thumb down";
    touch(SDL_FINGERMOTION, 70, 0.5f, 0.95f);
    frame();
    EXPECT_NEAR(joystick->Data().Direction.y, -1, 1e-4) << "the first finger still steers";
    touch(SDL_FINGERUP, 70, 0.5f, 0.95f);
    frame();
    EXPECT_FALSE(pressing);
}

struct BrakeCase {
    const char* what;
    engine::Vec2 stick;  // normalized, screen right = world +x, up = world +z
    bool angleRule, minSpeedRule;
    bool brakes;
};

TEST(JoystickTest, BrakeRulesOfTheBinder) {
    std::vector<BrakeCase> cases = {
        {"straight behind brakes", {0, -1}, true, false, true},
        {"to the side does not", {1, 0}, true, false, false},
        {"below the minimum speed never brakes", {0, -1}, true, true, false},
        {"without rules never brakes", {0, -1}, false, false, false},
    };
    for (const BrakeCase& c : cases) {
        vxtest::TestWorld tw;
        auto& car = tw.Create("car");
        car.AddComponent<engine::physics::Rigidbody>();
        car.AddComponent<engine::physics::BoxCollider>();
        auto* kit = car.AddComponent<engine::vehicle::VehicleController>();
        auto* binder = car.AddComponent<CarJoystickBinder>();
        binder->breakOnJoystickAngleDif = c.angleRule;
        binder->breakAngleThreshold = 120;
        binder->breakOnMinimumSpeed = c.minSpeedRule;
        binder->breakMinSpeedThreshold = 5;  // the car stands still
        tw.Step();
        JoystickController::JoystickData d;
        d.NormalizedDeltaFromStart = c.stick;
        d.NormalizedMagnitude = glm::length(c.stick);
        binder->HandleJoystickUpdate(d);
        EXPECT_EQ(binder->IsBreaking(), c.brakes) << c.what;
        EXPECT_EQ(kit->IsBreaking(), c.brakes) << c.what;
        EXPECT_FLOAT_EQ(kit->CurrentAcceleration, 1) << c.what;
        binder->HandleJoystickEnd(d);
        EXPECT_FLOAT_EQ(kit->CurrentAcceleration, 0) << c.what;
    }
}

// Taking the steering away mid-push (the tutorial does) must not leave the car on the last reading.
TEST(JoystickTest, UnbindingLeavesTheCarWithNoThrottleAndStraightWheels) {
    vxtest::TestWorld tw;
    tw.CreateWith<JoystickController>("Joystick");
    auto& car = tw.Create("car");
    car.AddComponent<engine::physics::Rigidbody>();
    car.AddComponent<engine::physics::BoxCollider>();
    auto* kit = car.AddComponent<engine::vehicle::VehicleController>();
    auto* binder = car.AddComponent<CarJoystickBinder>();
    tw.Step();
    binder->BindInput();
    ASSERT_TRUE(binder->IsInputBinded());
    JoystickController::JoystickData d;
    d.NormalizedDeltaFromStart = {1, 0};
    d.NormalizedMagnitude = 1;
    binder->HandleJoystickUpdate(d);
    ASSERT_FLOAT_EQ(kit->CurrentAcceleration, 1);
    ASSERT_NE(kit->SteerAxis(), 0);
    binder->UnbindInput();
    EXPECT_FALSE(binder->IsInputBinded());
    EXPECT_FLOAT_EQ(kit->CurrentAcceleration, 0);
    EXPECT_FLOAT_EQ(kit->SteerAxis(), 0);
}

struct BlockedCase {
    const char* what;
    const char* wallTag;
    bool reverseWhenBlocked;
    engine::Vec2 stickAfter;  // once pressed against the wall ahead (+z)
    bool backsOut;
};

TEST(JoystickTest, ACarPressedAgainstAnObstacleBacksOutOnlyWhenTheStickPointsAwayFromIt) {
    const std::vector<BlockedCase> cases = {
        {"stick straight back", "Obstacle", true, {0, -1}, true},
        {"stick back and to the side", "Obstacle", true, {0.6f, -0.8f}, true},
        {"stick into the wall keeps pushing", "Obstacle", true, {0, 1}, false},
        {"stick along the wall drives round", "Obstacle", true, {1, 0}, false},
        {"a wall that is no obstacle", "Untagged", true, {0, -1}, false},
        {"reverse switched off", "Obstacle", false, {0, -1}, false},
    };
    for (const BlockedCase& c : cases) {
        SCOPED_TRACE(c.what);
        vxtest::TestWorld tw;
        auto& floor = tw.Create("floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::physics::BoxCollider>()->size = {100, 1, 100};
        auto& wall = tw.Create("wall");
        wall.SetTag(c.wallTag);
        wall.GetTransform().SetPosition({0, 0.7f, 4});
        wall.AddComponent<engine::physics::BoxCollider>()->size = {20, 1.4f, 1};
        auto& car = tw.Create("car");
        car.GetTransform().SetPosition({0, 0.9f, 0});
        auto* body = car.AddComponent<engine::physics::Rigidbody>();
        body->mass = 800;
        car.AddComponent<engine::physics::BoxCollider>()->size = {1.8f, 0.6f, 4};
        auto* kit = car.AddComponent<engine::vehicle::VehicleController>();
        auto* binder = car.AddComponent<CarJoystickBinder>();
        binder->reverseWhenBlocked = c.reverseWhenBlocked;
        tw.StepSeconds(0.5);
        auto drive = [&](engine::Vec2 stick, double seconds) {
            JoystickController::JoystickData d;
            d.NormalizedDeltaFromStart = stick;
            d.NormalizedMagnitude = glm::length(stick);
            for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
                binder->HandleJoystickUpdate(d);
                tw.Step();
            }
        };
        drive({0, 1}, 1.5);  // into the wall
        ASSERT_GT(car.GetTransform().Position().z, 0.5f);
        const float pressedAt = car.GetTransform().Position().z;
        drive(c.stickAfter, 0.3);
        EXPECT_EQ(binder->IsReversing(), c.backsOut);
        EXPECT_EQ(kit->CurrentAcceleration < 0, c.backsOut);
        if (c.backsOut) {
            drive(c.stickAfter, 0.5);
            EXPECT_LT(car.GetTransform().Position().z, pressedAt - 0.5f) << "backed away from the wall";
            if (c.stickAfter.x > 0) {
                EXPECT_GT(car.GetTransform().Forward().x, 0.1f) << "the nose swings toward the stick";
            }
        }
    }
}

TEST(JoystickTest, FieldOfViewFollowsSpeedAtItsChangeSpeed) {
    vxtest::TestWorld tw;
    auto& car = tw.Create("car");
    car.AddComponent<engine::physics::Rigidbody>()->isKinematic = true;  // stands still
    car.AddComponent<engine::physics::BoxCollider>();
    car.AddComponent<engine::vehicle::VehicleController>();
    car.AddComponent<Vortanix::PlayerController>();
    auto& cam = tw.Create("cam");
    auto* lens = cam.AddComponent<engine::render::VirtualCamera>();
    auto* fov = cam.AddComponent<CameraFovController>();
    fov->_fovRange = {50, 70};
    fov->_speedRange = {0, 10};
    fov->fovChangeSpeed = 10;
    EXPECT_FLOAT_EQ(fov->TargetFov(-5), 50);
    EXPECT_FLOAT_EQ(fov->TargetFov(20), 70);
    EXPECT_FLOAT_EQ(fov->TargetFov(5), 60);
    lens->fieldOfView = 70;
    tw.Step();
    tw.StepSeconds(1.0);  // standing still: target 50, moving 10 degrees a second
    EXPECT_NEAR(lens->fieldOfView, 60, 0.4);
    tw.StepSeconds(2.0);
    EXPECT_FLOAT_EQ(lens->fieldOfView, 50);
}

}  // namespace
