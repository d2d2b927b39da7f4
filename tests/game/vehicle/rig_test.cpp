/*
 * Builds cars in code and checks how the rig, its weapons and the car's health act on each other.
 * Most cases go through a fixture that mounts weapons under a car and then adds the rig, so
 * initialisation sees finished children and settings. The rig's list of active guns and the on or
 * off state of each weapon object are checked separately, because the two can disagree.
 * Time-dependent cases advance the test world by hand, so delays are exact to within a frame.
 */
#include <gtest/gtest.h>

#include "engine/core/layers.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "tests/support/test_world.h"

using Vortanix::WeaponType;

namespace {

/// A car with one weapon object per given type; the rig is created last, as a scene file would.
struct RigFixture {
    // The world must stay declared before the car: members initialise in declaration order, and
    // the car is a reference to an object this world creates.
    vxtest::TestWorld tw;
    engine::SceneObject& car = tw.Create("car");
    RCarController* rig = nullptr;
    std::map<WeaponType, WeaponController*> weapons;

    // The batch lives until the constructor returns, so weapon types and the initial gun list are
    // assigned before the rig initialises. Tests can therefore check the outcome straight after
    // construction, without a step.
    RigFixture(std::vector<WeaponType> mounted, std::vector<WeaponType> initial) {
        engine::World::CreationBatch batch(tw.world);
        car.AddComponent<Vortanix::HealthController>();
        for (WeaponType type : mounted) {
            auto* w = tw.Create("weapon", &car).AddComponent<WeaponController>();
            w->weaponType = type;
            weapons[type] = w;
        }
        rig = car.AddComponent<RCarController>();
        rig->initialGuns = std::move(initial);
    }
};

TEST(RigTest, InitialisationSwitchesOnOnlyTheInitialGuns) {
    RigFixture f({WeaponType::Rifle, WeaponType::Shield}, {WeaponType::Rifle});
    EXPECT_EQ(f.rig->activeGuns, (std::vector<WeaponType>{WeaponType::Rifle}));
    EXPECT_TRUE(f.weapons[WeaponType::Rifle]->Owner().ActiveSelf());
    EXPECT_FALSE(f.weapons[WeaponType::Shield]->Owner().ActiveSelf());
    EXPECT_TRUE(f.weapons[WeaponType::Rifle]->IsWorking());

    // An empty initial list means no guns at all; the rig does not fall back to switching on
    // whatever is mounted.
    RigFixture empty({WeaponType::Rifle, WeaponType::Shield}, {});
    EXPECT_TRUE(empty.rig->activeGuns.empty());
    EXPECT_FALSE(empty.weapons[WeaponType::Rifle]->Owner().ActiveSelf());
}

TEST(RigTest, ActiveGunsIsAPlainListAndSetAllTurretsLeavesIt) {
    RigFixture f({WeaponType::Shield}, {});
    // Each activation appends an entry and each deactivation removes one: 0, 1, 2, then 1. The
    // type still counts as active after the last call although its weapon object is already off.
    f.rig->ActivateWeapon(WeaponType::Shield, true);
    f.rig->ActivateWeapon(WeaponType::Shield, true);
    EXPECT_EQ(f.rig->activeGuns.size(), 2u);
    f.rig->ActivateWeapon(WeaponType::Shield, false);
    EXPECT_EQ(f.rig->activeGuns.size(), 1u);
    EXPECT_TRUE(f.rig->IsGunActive(WeaponType::Shield));
    EXPECT_FALSE(f.weapons[WeaponType::Shield]->Owner().ActiveSelf());
    // Switching all turrets on and off changes the weapon objects only, so the one entry left over
    // from above must survive both calls.
    f.rig->SetAllTurrets(true);
    f.rig->SetAllTurrets(false);
    EXPECT_TRUE(f.rig->IsGunActive(WeaponType::Shield));
    f.rig->ActivateWeapon(WeaponType::MineSpawner, true);  // not mounted: ignored
    EXPECT_FALSE(f.rig->IsGunActive(WeaponType::MineSpawner));
}

TEST(RigTest, DelayedStartUpActivationWaitsRealSecondsFromTheRequest) {
    // At half speed real and game time part: a request at 3 s of real time (1.5 s of game time, still
    // inside the 2 s hold) is answered 2 real seconds later, at 5 s real (2.5 s game). A delay counted
    // in game time would end at 3.5 s game (7 s real); one counted from the start would not wait at all.
    RigFixture f({WeaponType::Rifle}, {});
    f.tw.world.GetTime().SetTimeScale(0.5f);
    WeaponController* rifle = f.weapons[WeaponType::Rifle];
    rifle->activateWithDelayAtStartUp = true;
    rifle->delayAtStartUp = 2;
    std::vector<std::pair<double, double>> activations;  // real and game time
    // Both clocks are read inside the signal, at the moment of activation, since reading them
    // after the step would add up to a step's length of error.
    rifle->OnActivated.Connect([&](bool on) {
        const engine::Time& time = f.tw.world.GetTime();
        if (on) activations.emplace_back(time.UnscaledTime(), time.GameTime());
    });
    f.tw.StepSeconds(3);
    rifle->SetWeaponActive(true);
    // This reaches 4.9 s of real time, just short of the expected 5 s; the next 0.2 s crosses it.
    // The 0.05 tolerance leaves room for activation landing on a frame boundary.
    f.tw.StepSeconds(1.9);
    EXPECT_TRUE(activations.empty());
    EXPECT_FALSE(rifle->Owner().ActiveSelf());
    f.tw.StepSeconds(0.2);
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_NEAR(activations[0].first, 5, 0.05);
    EXPECT_NEAR(activations[0].second, 2.5, 0.05);
    EXPECT_TRUE(rifle->Owner().ActiveSelf());
}

TEST(RigTest, TwoWeaponsOfOneTypeKeepTheFirstWithAWarningNamingBoth) {
    vxtest::TestWorld tw;
    engine::SceneObject& car = tw.Create("car");
    RCarController* rig = nullptr;
    WeaponController* left = nullptr;
    WeaponController* right = nullptr;
    {
        engine::World::CreationBatch batch(tw.world);
        // One rifle hangs a level deeper than the other, which shows that weapons are found at any
        // of these depths and that the warning prints paths relative to the car. The nested one
        // comes first and wins.
        auto& mount = tw.Create("mount", &car);
        left = tw.Create("rifle", &mount).AddComponent<WeaponController>();
        right = tw.Create("rifle", &car).AddComponent<WeaponController>();
        left->weaponType = right->weaponType = WeaponType::Rifle;
        rig = car.AddComponent<RCarController>();
        rig->initialGuns = {WeaponType::Rifle};
    }
    EXPECT_TRUE(tw.HasWarning("Car car carries two weapons of type 0: mount/rifle and rifle; only mount/rifle is used"));
    EXPECT_EQ(rig->WeaponControllers.at(WeaponType::Rifle), left);
    EXPECT_EQ(rig->activeGuns, (std::vector<WeaponType>{WeaponType::Rifle}));
    EXPECT_TRUE(left->Owner().ActiveSelf());
    EXPECT_FALSE(right->Owner().ActiveSelf());
}

TEST(RigTest, WeaponsPauseWhenTheCarDies) {
    RigFixture f({WeaponType::Rifle}, {WeaponType::Rifle});
    int paused = 0;
    f.weapons[WeaponType::Rifle]->WeaponPaused.Connect([&] { ++paused; });
    // The pause must arrive within the Kill call, as no step follows. The weapon stops working but
    // its object stays active, so pausing is a different state from being switched off.
    f.car.GetComponent<Vortanix::HealthController>()->Kill();
    EXPECT_EQ(paused, 1);
    EXPECT_FALSE(f.weapons[WeaponType::Rifle]->IsWorking());
    EXPECT_TRUE(f.weapons[WeaponType::Rifle]->Owner().ActiveSelf());
}

TEST(RigTest, GhostingChangesDragsAndLaterTheColliderLayers) {
    engine::Layers::SetName(9, "CarGhost");
    // A delay of 3 moves the car to layer 9 once 3 s have passed, which 3.1 s covers. A delay of 0
    // does not mean at once: the layer stays 0. The drags change immediately in both cases.
    for (float delay : {3.f, 0.f}) {
        RigFixture f({}, {});
        auto* body = f.car.AddComponent<engine::physics::Rigidbody>();
        f.car.AddComponent<engine::physics::BoxCollider>();
        f.rig->becomeGhostAfterDieDelay = delay;
        f.tw.Step();
        f.rig->MakeCarGhost();
        EXPECT_FLOAT_EQ(body->drag, 5);
        EXPECT_FLOAT_EQ(body->angularDrag, 5);
        f.tw.StepSeconds(3.1);
        EXPECT_EQ(f.car.Layer(), delay > 0 ? 9 : 0) << delay;
    }
    // Layer names are shared by the whole process, so the name set above has to be cleared or it
    // would leak into later tests.
    engine::Layers::Reset();
}

}  // namespace
