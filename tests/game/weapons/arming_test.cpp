// Around the guns: arming a car from the scene, the muzzle effect of each volley and the report member.
#include <nlohmann/json.hpp>

#include "engine/input/touch_input.h"
#include "engine/scene/instantiate.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/weapons/guns/gun_on_fire_particle_trigger.h"
#include "game/weapons/starting_weapons.h"
#include "game/weapons/weapon_stats.h"
#include "tests/game/weapons/weapons_fixture.h"

namespace weapons_test {
namespace {

using Vortanix::WeaponType;

class ArmingTest : public WeaponsTest {
protected:
    /// The shipped car, unarmed.
    RCarController* MakeCar() {
        SceneObject* car =
            engine::Instantiate(tw.world, engine::TemplateRef{"templates/player_car.json"}, Vec3(0), Quat(1, 0, 0, 0));
        auto* rig = car->GetComponent<RCarController>();
        // The list is copied first because switching a weapon off removes its entry from
        // activeGuns, which would invalidate a loop running over the list itself.
        for (WeaponType type : std::vector<WeaponType>(rig->activeGuns)) rig->ActivateWeapon(type, false);
        return rig;
    }
};

TEST_F(ArmingTest, StartingWeaponsArmThePlayersCarWhenTheGameStarts) {
    Managers::CoreManager* core;
    {
        engine::World::CreationBatch batch(tw.world);
        tw.Create("input").AddComponent<engine::input::TouchInput>();
        tw.Create("actions").AddComponent<Managers::ActionManager>();
        core = tw.Create("core").AddComponent<Managers::CoreManager>();
        // Holds the session back until StartGame is called, so the state before and after the
        // start can be told apart.
        core->autoStart = false;
    }
    RCarController* rig = MakeCar();
    auto* arming = tw.Create("arming").AddComponent<Vortanix::StartingWeapons>();
    arming->weaponTypes = {WeaponType::Rifle, WeaponType::RocketLauncher};
    // Several frames pass with the car and the weapon list both ready; only the missing session
    // start may keep the guns off.
    tw.Step(3);
    EXPECT_TRUE(rig->activeGuns.empty()) << "waits for the session to start";
    core->StartGame();
    tw.Step(3);
    EXPECT_EQ(rig->activeGuns, (std::vector<WeaponType>{WeaponType::Rifle, WeaponType::RocketLauncher}));
    EXPECT_TRUE(rig->WeaponControllers[WeaponType::Rifle]->Owner().ActiveSelf());
    // Arming again keeps each type listed once, and a weapon switched off for wave play comes back.
    rig->SetAllTurrets(false);
    // The rig appends an entry on every activation, so Arm has to avoid listing a type twice. It
    // cannot simply skip listed types either: SetAllTurrets left both in the list with their
    // objects off, and they must come back on.
    arming->Arm();
    EXPECT_EQ(rig->activeGuns.size(), 2u);
    EXPECT_TRUE(rig->WeaponControllers[WeaponType::RocketLauncher]->Owner().ActiveSelf());
}

TEST_F(ArmingTest, WithoutASessionToStartItArmsOnItsFirstFrame) {
    // This world has no CoreManager, so there is no start to wait for. Arming must happen on the
    // first step and without logging an error.
    RCarController* rig = MakeCar();
    auto* arming = tw.Create("arming").AddComponent<Vortanix::StartingWeapons>();
    arming->weaponTypes = {WeaponType::Rifle};
    tw.Step();
    EXPECT_EQ(rig->activeGuns, std::vector<WeaponType>{WeaponType::Rifle});
    EXPECT_EQ(tw.ErrorCount(), 0);
}

TEST_F(ArmingTest, EachVolleyPlaysTheMuzzleEffectWhileItIsEnabled) {
    Gun g = MakeGun(Vec3(0), {}, false);
    engine::SceneObject& muzzle = tw.Create("muzzle", g.object);
    engine::render::ParticleSystem* flash;
    Vortanix::GunOnFireParticleTrigger* trigger;
    {
        // The effect and its trigger are added together under the gun, with playback settings in
        // place before either initialises. The only thing left to start the flash is a volley.
        engine::World::CreationBatch batch(tw.world);
        flash = muzzle.AddComponent<engine::render::ParticleSystem>();
        flash->playOnAwake = false;
        flash->looping = false;
        trigger = muzzle.AddComponent<Vortanix::GunOnFireParticleTrigger>();
    }
    tw.Step();
    EXPECT_TRUE(trigger->IsAssigned());
    EXPECT_FALSE(flash->IsPlaying());
    g.gun->Fire();
    EXPECT_TRUE(flash->IsPlaying());
    // Clears the flash of the first volley, so that playing later could only come from the second.
    flash->Stop(true);
    // Deactivating the muzzle releases its link to the gun. The volley fired meanwhile is lost,
    // and must not be replayed on reactivation.
    muzzle.SetActive(false);
    EXPECT_FALSE(trigger->IsAssigned());
    g.gun->Fire();
    muzzle.SetActive(true);
    EXPECT_FALSE(flash->IsPlaying()) << "the volley fired while it was off";
}

TEST_F(ArmingTest, TheReportCountsShotsHitsAndKillsOfThePlayersWeapons) {
    Managers::CoreManager* core;
    {
        engine::World::CreationBatch batch(tw.world);
        tw.Create("input").AddComponent<engine::input::TouchInput>();
        tw.Create("actions").AddComponent<Managers::ActionManager>();
        core = tw.Create("core").AddComponent<Managers::CoreManager>();
        core->autoStart = false;
    }
    engine::SceneObject& ground = tw.Create("ground");
    // The box is 1 high and centred at -0.5, so its top face lies at y = 0, under the car and the
    // walker.
    ground.GetTransform().SetPosition(Vec3(0, -0.5f, 0));
    ground.AddComponent<engine::physics::BoxCollider>()->size = Vec3(100, 1, 100);
    RCarController* rig = MakeCar();
    (void)core;
    tw.Step();
    rig->ActivateWeapon(WeaponType::Rifle, true);
    // With 30 health and 10 per hit, three hits kill it. Hits can therefore be checked exactly,
    // while shots may run higher because the gun can fire more bullets than land.
    HealthController* walker = MakeTarget("walker", Vec3(0, 1.2f, 8), 30);
    tw.StepSeconds(3);
    EXPECT_TRUE(walker->IsDead());
    nlohmann::json report;
    // Each writer adds its own part to the shared report object, so all of them are run before
    // anything is read.
    for (auto& write : tw.world.reportWriters) write(report);
    // A copy, not a reference, because the report is replaced further down and these numbers are
    // still needed for comparison.
    const nlohmann::json rifle = report["weapons"]["Rifle"];
    EXPECT_GE(rifle["shots"].get<int>(), 3);
    EXPECT_EQ(rifle["hits"].get<int>(), 3) << "a walker of 30 falls to three hits of 10";
    EXPECT_EQ(rifle["kills"].get<int>(), 1);
    // An enemy gun's bullets are not counted.
    Gun enemy = MakeGun(Vec3(30, 0, 0), [](GunController& gun) { gun.aimTags = {"Player"}; });
    tw.Step();
    // This gun aims at the player, and firing it must neither raise the rifle's shots nor add a
    // second entry under weapons.
    enemy.gun->Fire();
    report = nlohmann::json();
    for (auto& write : tw.world.reportWriters) write(report);
    EXPECT_EQ(report["weapons"]["Rifle"]["shots"], rifle["shots"]);
    EXPECT_EQ(report["weapons"].size(), 1u);
}

}  // namespace
}  // namespace weapons_test
