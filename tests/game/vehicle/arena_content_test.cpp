// The shipped main scene and arena level: a finger drives the player's car, and the level is wired
// (camera on the car, weapon slots, target areas, garage). Loads the real content, so a broken
// template, a lost reference or handling that no longer answers the stick shows up here.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "engine/core/launch_options.h"
#include <glm/geometric.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera_brain.h"
#include "engine/render/virtual_camera.h"
#include "engine/scene/scene_manager.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/camera_fov_controller.h"
#include "game/vehicle/car_parts.h"
#include "game/vehicle/arena_keeper.h"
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
        // A returning player, past the tutorial: a first run's "File not found" for the missing save
        // file and the tutorial's hold on the steering are not what these tests look at.
        Vortanix::PersistantData{.TutorialDone = true}.Save();
        // As `--autostart` does: the game starts without the start screen's tap.
        tw.world.Service<engine::LaunchOptions>().values["autostart"] = "true";
        tw.world.Service<engine::SceneManager>().LoadSceneNow(kMainScene);
        tw.Step(5);
        player = Vortanix::PlayerController::Instance();
    }
    engine::Vec3 Position() const { return player->Owner().GetTransform().Position(); }
    engine::Vec3 Forward() const { return player->Owner().GetTransform().Forward(); }
    /// Steps until the game clock reaches `t` seconds (the input script's clock while the time scale is 1).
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
    EXPECT_FALSE(binder->IsReversing()) << "in the open the stick behind brakes; it never reverses";
    EXPECT_TRUE(a.player->Car()->IsBreaking());
    a.StepTo(2.75);
    EXPECT_LT(a.player->Speed(), cruising - 3.f) << "the brake bites within a quarter of a second";
    EXPECT_LT(std::abs(a.Forward().y), 0.1f) << "hard braking does not tip the car";
    // Slow enough, the car stops braking and drives round toward the stick.
    a.StepTo(3.5);
    EXPECT_FALSE(binder->IsBreaking());
    EXPECT_FALSE(binder->IsReversing());
    EXPECT_GT(a.player->Car()->CurrentAcceleration, 0);
    EXPECT_LT(a.Forward().z, 0.5f);
}

TEST(ArenaContentTest, LevelIsWiredToTheCar) {
    Arena a;
    ASSERT_NE(a.player, nullptr);
    EXPECT_EQ(a.tw.ErrorCount(), 0);
    engine::World& w = a.tw.world;

    // The gameplay camera (the main scene's) follows and frames the level's car, its lens driven by
    // the car's speed, and it is the live one once the game runs.
    auto* lens = w.FindFirst<CameraFovController>();
    ASSERT_NE(lens, nullptr);
    auto* gameplay = lens->GetComponent<engine::render::VirtualCamera>();
    ASSERT_NE(gameplay, nullptr);
    EXPECT_EQ(gameplay->Follow(), &a.player->Owner());
    EXPECT_EQ(gameplay->LookAt(), &a.player->Owner());
    EXPECT_GT(gameplay->body.followOffset.y, 0);
    EXPECT_LT(gameplay->body.followOffset.z, 0) << "behind the car";
    auto* brain = w.FindFirst<engine::render::CameraBrain>();
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->ActiveVirtualCamera(), gameplay);
    EXPECT_FALSE(w.FindObjectsWithTag("MainCamera").empty());

    // One slot per weapon kind, all off: the car of the main game gains its weapons from level-ups,
    // so it claims none (an upgrade for a weapon that is off would be offered otherwise).
    RCarController* rig = a.player->RCarController();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->WeaponControllers.size(), 7u);
    EXPECT_TRUE(rig->activeGuns.empty());
    EXPECT_FALSE(rig->IsGunActive(Vortanix::WeaponType::Rifle));
    for (const auto& [type, weapon] : rig->WeaponControllers) EXPECT_FALSE(weapon->IsWorking()) << int(type);

    ASSERT_TRUE(a.player->targetAreaController);
    const auto& areas = a.player->targetAreaController->targetAreas;
    ASSERT_EQ(areas.size(), 2u) << "cars, then people";
    for (const auto& area : areas) EXPECT_EQ(area.slots.size(), static_cast<std::size_t>(area.slotCount));

    ASSERT_NE(a.player->Health(), nullptr);
    EXPECT_GT(a.player->Health()->health, 0);
    EXPECT_EQ(w.FindObjectsWithTag("Garage").size(), 1u);
    EXPECT_GE(w.FindObjectsWithTag("Obstacle").size(), 4u);
}

// The shipped Speed passive upgrade: drag down by its value, at most its usage count of times.
struct SpeedUpgrade {
    float drag = 0;
    int uses = 0;
};
SpeedUpgrade ShippedSpeedUpgrade() {
    const char* assets = std::getenv("VX_ASSETS");
    std::ifstream file(std::string(assets ? assets : "assets") + "/resources/Consumables/PassiveUpgrades/speed.json");
    const nlohmann::json j = nlohmann::json::parse(file, nullptr, false);
    if (!j.is_object()) return {};
    return {j.value("upgradeValue", 0.f), j.value("maximumUsageCount", 0)};
}

TEST(ArenaContentTest, TopSpeedRisesWithEachSpeedUpgradeUpToMaxSpeedAndTheCameraSpansIt) {
    const SpeedUpgrade upgrade = ShippedSpeedUpgrade();
    ASSERT_GT(upgrade.drag, 0) << "the shipped Speed upgrade is readable";
    ASSERT_GT(upgrade.uses, 0);
    Arena a;
    ASSERT_NE(a.player, nullptr);
    // A long straight road beside the arena (so the car may be outside it).
    a.player->Owner().GetComponent<Vortanix::ArenaKeeper>()->SetEnabled(false);
    auto& road = a.tw.Create("road");
    road.GetTransform().SetPosition({200, -0.5f, 0});
    road.AddComponent<engine::physics::BoxCollider>()->size = {20, 1, 700};
    auto* joystick = JoystickController::Instance();
    auto* body = a.player->Body();
    const float radius = joystick->CenterHeight() * 1920;
    auto place = [&] {
        a.player->Owner().GetTransform().SetPositionAndRotation({200, 0.05f, -330}, engine::Quat(1, 0, 0, 0));
        body->SetVelocity(engine::Vec3(0));
        body->SetAngularVelocity(engine::Vec3(0));
    };

    // Where it spawned, once it has settled on its springs.
    a.StepTo(3.0);
    float atRest = 0;
    for (int i = 0; i < 120; ++i) {
        a.tw.Step();
        atRest = std::max(atRest, a.player->Speed());
    }
    EXPECT_GT(body->Velocity().y, 0.1f) << "the springs' last push is still in the body's velocity";
    EXPECT_LT(atRest, 0.05f) << "a car standing on its wheels reads still";

    std::vector<float> tops;
    for (int uses = 0; uses <= upgrade.uses; ++uses) {
        if (uses > 0) a.player->IncreaseMaxSpeed(upgrade.drag);
        place();
        joystick->HandleFingerDown({540, 900});
        float top = 0;
        for (int frame = 0; frame < 8 * 60; ++frame) {
            joystick->HandleFingerUpdate({540, 900 + 2 * radius}, {0, 0});
            a.tw.Step();
            top = std::max(top, a.player->Speed());
        }
        joystick->HandleFingerUp();
        tops.push_back(top);
    }
    const float maxSpeed = a.player->Car()->maxSpeed;
    for (std::size_t i = 1; i < tops.size(); ++i)
        EXPECT_GT(tops[i], tops[i - 1] + 1.f) << "upgrade " << i << " adds " << tops[i] - tops[i - 1] << " units/s";
    EXPECT_NEAR(tops.back(), maxSpeed, 0.5f) << "fully upgraded, the car reaches its maxSpeed";
    EXPECT_LT(tops.front(), maxSpeed - 3.f);

    auto* fov = a.tw.world.FindAll<CameraFovController>().front();
    EXPECT_LT(fov->_speedRange.x, tops.front() / 2);
    EXPECT_NEAR(fov->_speedRange.y, maxSpeed, 0.5f) << "the widest view is reached at the top speed";
}

/// Remembers when the car last touched each obstacle (contacts arrive once per physics step), by its
/// body or by a wheel standing on it: a car that has climbed an obstacle's edge is held by it too.
struct ObstacleContacts : engine::Component {
    std::map<const engine::physics::Collider*, double> lastTouch;
    void OnCollisionEnter(const engine::physics::Collision& c) override { Note(c.collider); }
    void OnCollisionStay(const engine::physics::Collision& c) override { Note(c.collider); }
    void OnPhysicsStep() override {
        if (auto* car = GetComponent<engine::vehicle::VehicleController>())
            for (const auto& wheel : car->Wheels())
                if (wheel.grounded) Note(wheel.groundCollider.Get());
    }
    void Note(const engine::physics::Collider* c) {
        if (c && c->Owner().Tag() == "Obstacle") lastTouch[c] = GetWorld().GetTime().GameTimeExact();
    }
    bool TouchedSince(const engine::physics::Collider* c, double t) const {
        auto it = lastTouch.find(c);
        return it != lastTouch.end() && it->second >= t;
    }
};

/// One way of driving into an obstacle: the heading is `offNormal` degrees away from straight into
/// the face whose outward normal is `normal`, aimed at `aim`. The obstacle is the `obstacle`-th object
/// tagged "Obstacle", so the same approach can be driven in another load of the arena.
struct Approach {
    std::string name;
    std::size_t obstacle = 0;
    engine::Vec3 aim{0};
    engine::Vec3 normal{0};
    float offNormal = 0;
};

engine::Vec3 Flat(engine::Vec3 v) { return engine::math::NormalizeOrZero(engine::Vec3(v.x, 0, v.z)); }
engine::Vec3 RotateY(engine::Vec3 v, float degrees) {
    return engine::math::FromEuler({0, degrees, 0}) * v;
}

/// Whether a car-wide path of `length` along `heading` ending at `aim` meets only `target`.
bool PathIsClear(engine::World& w, engine::Vec3 aim, engine::Vec3 heading, float length,
                 const engine::physics::Collider* target) {
    const engine::Vec3 side = glm::cross(engine::math::Up, heading);
    const auto mask = engine::physics::Physics::AllLayers;
    for (float lateral : {-1.0f, 0.0f, 1.0f}) {
        engine::Vec3 from = aim - heading * length + side * lateral;
        engine::physics::RaycastHit hit;
        if (!engine::physics::Physics::Raycast(w, from, heading, length + 1.5f, mask, hit, false)) continue;
        if (hit.collider != target) return false;
    }
    return true;
}

/// The collider of the `index`-th object tagged "Obstacle" (null if it has none).
const engine::physics::Collider* Obstacle(engine::World& w, std::size_t index) {
    const auto obstacles = w.FindObjectsWithTag("Obstacle");
    return index < obstacles.size() ? obstacles[index]->GetComponent<engine::physics::Collider>() : nullptr;
}

/// Every obstacle of the arena, head-on and at a slant, from a side with room to drive up.
std::vector<Approach> Approaches(engine::World& w, float runUp) {
    std::vector<Approach> out;
    const auto obstacles = w.FindObjectsWithTag("Obstacle");
    for (std::size_t index = 0; index < obstacles.size(); ++index) {
        engine::SceneObject* o = obstacles[index];
        auto* collider = o->GetComponent<engine::physics::Collider>();
        if (!collider) continue;
        const engine::Vec3 centre = o->GetTransform().Position();
        const engine::Vec3 probeHeight(0, 0.6f - centre.y, 0);
        const engine::Vec3 toMiddle = Flat(-centre);
        for (float offNormal : {0.f, 30.f, 60.f}) {
            bool found = false;
            for (int k = 0; k < 8 && !found; ++k) {
                engine::Vec3 out0 = RotateY(toMiddle, 45.f * k);
                engine::physics::RaycastHit hit;
                engine::Vec3 from = centre + probeHeight + out0 * 12.f;
                if (!engine::physics::Physics::Raycast(w, from, -out0, 12.f, engine::physics::Physics::AllLayers, hit, false) ||
                    hit.collider != collider)
                    continue;
                engine::Vec3 normal = Flat(hit.normal);
                for (float sign : {1.f, -1.f}) {
                    engine::Vec3 heading = RotateY(-normal, sign * offNormal);
                    if (!PathIsClear(w, hit.point, heading, runUp, collider)) continue;
                    out.push_back({o->Name() + " at " + std::to_string(int(offNormal)), index, hit.point, normal, sign * offNormal});
                    found = true;
                    break;
                }
            }
            EXPECT_TRUE(found) << o->Name() << " has no clear approach at " << offNormal;
        }
    }
    return out;
}

TEST(ArenaContentTest, CarPressedIntoAnyObstacleBacksOutTowardTheStick) {
    const float runUp = 5.f;
    std::vector<Approach> cases;
    {
        Arena probe;
        ASSERT_NE(probe.player, nullptr);
        cases = Approaches(probe.tw.world, runUp + 2.f);
    }
    ASSERT_FALSE(cases.empty());
    // Each approach in a fresh load of the arena, so that no case inherits the car's state, the wave's
    // progress or the clock from the one before it.
    for (const Approach& c : cases) {
        SCOPED_TRACE(c.name);
        Arena a;
        ASSERT_NE(a.player, nullptr);
        engine::World& w = a.tw.world;
        auto* joystick = JoystickController::Instance();
        auto* body = a.player->Body();
        auto* contacts = a.player->Owner().AddComponent<ObstacleContacts>();
        const engine::physics::Collider* obstacle = Obstacle(w, c.obstacle);
        ASSERT_TRUE(joystick && body && obstacle);
        const float radius = joystick->CenterHeight() * 1920;
        const engine::Vec2 centre(540, 900);
        auto frameWith = [&](engine::Vec3 dir) {
            joystick->HandleFingerUpdate(centre + engine::Vec2(dir.x, dir.z) * radius * 2.f, {0, 0});
            a.tw.Step();
        };

        const engine::Vec3 heading = RotateY(-c.normal, c.offNormal);
        // At speed toward the obstacle, its nose runUp short of the face.
        engine::Vec3 start = c.aim - heading * (runUp + 1.6f);
        start.y = 0.05f;
        a.player->Owner().GetTransform().SetPositionAndRotation(start, engine::math::LookRotation(heading, engine::math::Up));
        body->SetVelocity(heading * 11.f);
        body->SetAngularVelocity(engine::Vec3(0));
        joystick->HandleFingerDown(centre);
        double t0 = w.GetTime().GameTimeExact();
        float impact = 0;
        while (w.GetTime().GameTimeExact() < t0 + 1.0) {
            frameWith(heading);
            impact = std::max(impact, a.player->Speed());
        }
        EXPECT_GT(impact, 10.f);

        // The stick away from the obstacle.
        const double flip = w.GetTime().GameTimeExact();
        const engine::Vec3 pressedAt = a.Position();
        if (c.offNormal == 0) {
            EXPECT_TRUE(contacts->TouchedSince(obstacle, flip - 0.1)) << "pressed against it";
        }
        double freedAfter = -1;
        while (w.GetTime().GameTimeExact() < flip + 1.5 && freedAfter < 0) {
            frameWith(c.normal);
            const double now = w.GetTime().GameTimeExact();
            const bool free = !contacts->TouchedSince(obstacle, now - 0.1);
            const bool moving = glm::dot(body->Velocity(), c.normal) >= 1.f;
            const bool gone = glm::dot(a.Position() - pressedAt, c.normal) >= 0.5f;
            if (free && moving && gone) freedAfter = now - flip;
        }
        EXPECT_GE(freedAfter, 0) << "still stuck 1.5 s after the stick pointed away";
    }
}

TEST(ArenaContentTest, WallStuckProtectorPushesACarHeldAgainstAWallBackAShortWay) {
    Arena a;
    ASSERT_NE(a.player, nullptr);
    auto* protector = a.player->Owner().GetComponentInChildren<WallStuckProtector>();
    ASSERT_NE(protector, nullptr);
    EXPECT_EQ(protector->aimBody.Get(), a.player->Body());
    auto* joystick = JoystickController::Instance();
    const float radius = joystick->CenterHeight() * 1920;
    // Nose to the north wall, the stick held into it.
    a.player->Owner().GetTransform().SetPositionAndRotation({0, 0.05f, 24}, engine::Quat(1, 0, 0, 0));
    joystick->HandleFingerDown({540, 900});
    float fastestBack = 0, farthest = 0;
    for (int frame = 0; frame < 6 * 60; ++frame) {
        joystick->HandleFingerUpdate({540, 900 + 2 * radius}, {0, 0});
        a.tw.Step();
        fastestBack = std::max(fastestBack, -a.player->Body()->Velocity().z);
        farthest = std::max(farthest, 26.4f - a.Position().z);
    }
    EXPECT_GT(fastestBack, 5.f) << "pushed off the wall";
    EXPECT_LT(fastestBack, protector->velocityMagnitude + 0.5f);
    EXPECT_GT(farthest, 1.f);
    EXPECT_LT(farthest, 8.f) << "a push, not a throw across the arena";
}

TEST(ArenaContentTest, AFingerFarOffScreenNeverMakesTheCarNaN) {
    Arena a;
    ASSERT_NE(a.player, nullptr);
    auto* joystick = JoystickController::Instance();
    joystick->HandleFingerDown({540, 900});
    // What a finger at x = 1e300 becomes on the way in: infinitely far right.
    const float far = std::numeric_limits<float>::infinity();
    for (int frame = 0; frame < 60; ++frame) {
        joystick->HandleFingerUpdate({far, 900}, {0, 0});
        a.tw.Step();
    }
    const engine::Vec3 p = a.Position(), v = a.player->Body()->Velocity();
    EXPECT_TRUE(std::isfinite(p.x + p.y + p.z + v.x + v.y + v.z));
    EXPECT_TRUE(std::isfinite(a.player->Speed()));
    EXPECT_EQ(a.tw.log->Count(engine::LogLevel::Warning), 1) << "steering and throttle refused together: one warning";
}

}  // namespace
