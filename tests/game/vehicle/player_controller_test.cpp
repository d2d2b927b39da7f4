#include <limits>

#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/persistant_data.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "engine/input/touch_input.h"
#include "tests/support/test_world.h"

using Vortanix::PlayerController;

namespace {

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::World::CreationBatch batch(tw.world);
        tw.Create("input").AddComponent<engine::input::TouchInput>();
        actions = tw.Create("actions").AddComponent<Managers::ActionManager>();
        core = tw.Create("core").AddComponent<Managers::CoreManager>();
        core->autoStart = false;
        car.AddComponent<engine::physics::Rigidbody>()->mass = 800;
        car.AddComponent<engine::physics::BoxCollider>();
        car.AddComponent<engine::vehicle::VehicleController>();
        health = car.AddComponent<Vortanix::HealthController>();
        auto* rifle = tw.Create("rifle", &car).AddComponent<WeaponController>();
        rifle->weaponType = Vortanix::WeaponType::Rifle;
        car.AddComponent<RCarController>()->initialGuns = {Vortanix::WeaponType::Rifle};
        player = car.AddComponent<PlayerController>();
    }
    vxtest::TestWorld tw;
    engine::SceneObject& car = tw.Create("car");
    Managers::ActionManager* actions = nullptr;
    Managers::CoreManager* core = nullptr;
    Vortanix::HealthController* health = nullptr;
    PlayerController* player = nullptr;
};

TEST_F(PlayerTest, IsTheSingletonTaggedPlayer) {
    EXPECT_EQ(PlayerController::Instance(), player);
    EXPECT_EQ(car.Tag(), "Player");
    EXPECT_FLOAT_EQ(PlayerController::Luck(), 0.1f);
}

TEST_F(PlayerTest, PassiveUpgradesAndTheirRangeChecks) {
    tw.Step();
    for (float bad : {0.f, -0.2f, 1.01f}) {
        tw.log->Clear();
        player->IncreaseHealth(bad);
        EXPECT_TRUE(tw.HasError("Percentage must be between 0 and 1")) << bad;
    }
    EXPECT_FLOAT_EQ(health->InitialHealth(), 100);
    health->Damage(40);
    player->IncreaseHealth(1);
    EXPECT_FLOAT_EQ(health->health, 160);
    EXPECT_FLOAT_EQ(health->InitialHealth(), 200);
    health->healthRegenPercent = 0.5f;
    player->IncreaseHealthRegen(0.7f);
    EXPECT_FLOAT_EQ(health->healthRegenPercent, 1.f);
    player->Body()->drag = 2;
    player->IncreaseMaxSpeed(3);
    EXPECT_FLOAT_EQ(player->Body()->drag, 0);
}

TEST_F(PlayerTest, WeaponUpgradeNeedsAnActiveWeapon) {
    tw.Step();
    Vortanix::Consumables::WeaponUpgrade upgrade;
    upgrade.weaponType = Vortanix::WeaponType::Shield;
    player->UpgradeWeapon(upgrade);
    EXPECT_TRUE(tw.HasError("Weapon is not active"));
    int seen = 0;
    player->RCarController()->WeaponControllers[Vortanix::WeaponType::Rifle]->OnUpgrade.Connect(
        [&](const auto&) { ++seen; });
    upgrade.weaponType = Vortanix::WeaponType::Rifle;
    player->UpgradeWeapon(upgrade);
    EXPECT_EQ(seen, 1);
}

TEST_F(PlayerTest, LoopsAreCountedOncePerPlayThroughAcrossAnInterruption) {
    tw.Step();
    int loops = 0;
    player->NewLoopStarted.Connect([&](int n) { loops = n; });
    core->StartGame();
    EXPECT_EQ(loops, 1);
    EXPECT_TRUE(tw.HasInfo("New Loop Started 1"));
    EXPECT_TRUE(Vortanix::PersistantData::GetData().IsMiddleOfGame);

    // The app "closed" during the game: the next start continues the same play-through.
    loops = 0;
    tw.log->Clear();
    actions->OnGameStarted.Raise();
    EXPECT_EQ(loops, 0);
    EXPECT_FALSE(tw.log->HasContaining(engine::LogLevel::Info, "New Loop Started"));
    EXPECT_EQ(Vortanix::PersistantData::GetData().NumberOfPlay, 1);

    actions->OnGameEnded.Raise();
    EXPECT_TRUE(tw.HasInfo("Game ended!"));
    EXPECT_FALSE(Vortanix::PersistantData::GetData().IsMiddleOfGame);
    actions->OnGameEnded.Raise();
    EXPECT_TRUE(tw.HasWarning("Game ended but there is no middle of game state!"));
}

TEST_F(PlayerTest, TheLoopCounterStaysAtItsLargestValue) {
    tw.Step();
    Vortanix::PersistantData{false, std::numeric_limits<int>::max(), false}.Save();
    int loops = 0;
    player->NewLoopStarted.Connect([&](int n) { loops = n; });
    core->StartGame();
    EXPECT_EQ(loops, std::numeric_limits<int>::max());
    const auto saved = Vortanix::PersistantData::GetData();
    EXPECT_EQ(saved.NumberOfPlay, std::numeric_limits<int>::max());
    EXPECT_TRUE(saved.IsMiddleOfGame);
}

TEST_F(PlayerTest, DeathLosesTheGame) {
    tw.Step();
    core->StartGame();
    int lost = 0;
    actions->OnGameLost.Connect([&] { ++lost; });
    health->Damage(1000);
    EXPECT_EQ(lost, 1);
    EXPECT_FALSE(core->IsGameStarted());
}

// A car wrecked after the game ended (a mine going off over the end screen) loses nothing, and logs
// no "not started" error.
TEST_F(PlayerTest, DeathOutsideAGameLosesNothing) {
    tw.Step();
    int lost = 0;
    actions->OnGameLost.Connect([&] { ++lost; });
    health->Damage(1000);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(tw.ErrorCount(), 0);
}

TEST_F(PlayerTest, DecreaseSpeedKeepsTheHeadingAndHonoursTheFrameLimit) {
    tw.Step(100);
    auto* body = player->Body();
    body->SetVelocity({12, 0, 0});
    player->DecreaseSpeed(5);
    EXPECT_NEAR(body->Velocity().x, 7, 1e-3);
    body->SetVelocity({12, 0, 0});
    tw.Step(10);  // 10 frames later: still within the limit
    player->DecreaseSpeed(5);
    EXPECT_NEAR(body->Velocity().x, 12, 1e-3);
    tw.Step(1);
    body->SetVelocity({3, 0, 0});
    player->DecreaseSpeed(5);
    EXPECT_NEAR(glm::length(body->Velocity()), 0, 1e-4);
}

}  // namespace
