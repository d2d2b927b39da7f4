// Side saws, the wrecking ball, the shield and the car pusher, each built in code on a small car: a
// kinematic body with health, the weapon as a child with its WeaponController.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/instantiate.h"
#include "game/enemies/cars/car_collider_damager.h"
#include "game/enemies/cars/car_trigger_damager.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "game/weapons/area/explosion.h"
#include "game/weapons/close_range/car_pusher_collider.h"
#include "game/weapons/close_range/rotate_around.h"
#include "game/weapons/close_range/saw_controller.h"
#include "game/weapons/close_range/shield_controller.h"
#include "game/weapons/close_range/wreck_ball_controller.h"
#include "tests/game/weapons/weapons_fixture.h"

namespace weapons_test {
namespace {

using Vortanix::CarColliderDamager;
using Vortanix::CarTriggerDamager;
using Vortanix::Consumables::WeaponUpgrade;
using Vortanix::Consumables::WeaponUpgradeTypes;

WeaponUpgrade Upgrade(WeaponUpgradeTypes type, float value, float value2 = 0) {
    WeaponUpgrade u;
    u.weaponUpgradeType = type;
    u.value = value;
    u.value2 = value2;
    return u;
}

// The builders nest: a car, a weapon object under it, then the behaviour with its parts. MakeSaw
// and MakeBall each make a car of their own, so two weapons in one test don't share a body or
// health.
class CloseRange : public WeaponsTest {
protected:
    /// A car at the origin: kinematic body, health 100.
    SceneObject& MakeCar() {
        SceneObject& car = tw.Create("car");
        car.SetTag("Player");
        auto* body = car.AddComponent<engine::physics::Rigidbody>();
        // Kinematic and without gravity, the car stays at the origin, so the positions used in the
        // tests can be read as distances from it.
        body->isKinematic = true;
        body->useGravity = false;
        car.AddComponent<HealthController>()->health = 100;
        return car;
    }
    SceneObject& MakeWeapon(SceneObject& car, const std::string& name) {
        SceneObject& weapon = tw.Create(name, &car);
        // The controller is added before the caller adds the behaviour to the same object. The
        // tests reach it from the behaviour through WeaponOf, which looks on that object.
        weapon.AddComponent<WeaponController>();
        return weapon;
    }

    /// A saw weapon with `setups` saw set-ups, each one blade: a trigger sphere dealing 2, spinning.
    SawController* MakeSaw(int setups, bool activate = true) {
        // The batch lasts until the function returns, so the set-ups, blades and list are all
        // complete before it ends.
        engine::World::CreationBatch batch(tw.world);
        SceneObject& weapon = MakeWeapon(MakeCar(), "saws");
        auto* saw = weapon.AddComponent<SawController>();
        for (int i = 0; i < setups; ++i) {
            SceneObject& setup = tw.Create("setup " + std::to_string(i), &weapon);
            SceneObject& blade = tw.Create("blade", &setup);
            // With its radius of 0.6 the blade covers x from 0.6 to 1.8 at first, and the cooldown
            // test puts its person right at the centre.
            blade.GetTransform().SetLocalPosition(Vec3(1.2f, 0, 0));
            auto* sphere = blade.AddComponent<engine::physics::SphereCollider>();
            sphere->isTrigger = true;
            sphere->radius = 0.6f;
            auto* damager = blade.AddComponent<CarTriggerDamager>();
            damager->damagePerTrigger = 2;
            damager->tagsToDamage = {"Enemy"};
            damager->damageCooldown = 0.5f;
            // No push, so a target isn't thrown out of the blade before the cooldown allows the
            // next hit.
            damager->damageForce = 0;
            blade.AddComponent<RotateAround>();
            // The order of this list is the order of the upgrades: each Bigger moves one entry on.
            saw->saws.emplace_back(&setup);
        }
        // Runs while the batch is still open. With no set-ups the list is empty here, which is the
        // case the test of empty lists uses.
        if (activate) weapon.GetComponent<WeaponController>()->SetWeaponActive(true);
        return saw;
    }
    static int ShownSaws(const SawController& saw) {
        int shown = 0;
        // Looks at each set-up's own switch, not at its parents. After the weapon is switched off,
        // a count of 0 therefore means that the set-ups were hidden one by one and not merely
        // covered by the inactive weapon object.
        for (const auto& s : saw.saws) shown += s->ActiveSelf() ? 1 : 0;
        return shown;
    }

    /// A ball weapon with two ropes, each holding a ball damager with damageRange (10, 20).
    WreckBallController* MakeBall() {
        // Unlike MakeSaw this doesn't call SetWeaponActive; the tests decide when to do so.
        engine::World::CreationBatch batch(tw.world);
        SceneObject& weapon = MakeWeapon(MakeCar(), "ball");
        auto* ball = weapon.AddComponent<WreckBallController>();
        for (int i = 0; i < 2; ++i) {
            SceneObject& rope = tw.Create("rope " + std::to_string(i), &weapon);
            SceneObject& b = tw.Create("ball", &rope);
            // Puts the balls side by side 3 units behind the car, at x = -1 for the first and x =
            // 1 for the second.
            b.GetTransform().SetLocalPosition(Vec3(static_cast<float>(i) * 2 - 1, 0, -3));
            b.AddComponent<CarColliderDamager>()->damageRange = {10, 20};
            ball->ballRopes.emplace_back(&rope);
        }
        return ball;
    }
    WeaponController* WeaponOf(engine::Component& c) { return c.GetComponent<WeaponController>(); }
};

// Three set-ups allow two upgrades, from index 0 to 2. The third is refused with an error and
// changes nothing, and switching off and on again brings back the set-up reached, not the first.
TEST_F(CloseRange, SawShowsOneSetUpWhileOnAndBiggerMovesToTheNextUntilTheLast) {
    SawController* saw = MakeSaw(3);
    Step();
    EXPECT_EQ(ShownSaws(*saw), 1);
    EXPECT_TRUE(saw->saws[0]->ActiveSelf());
    WeaponOf(*saw)->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::Bigger, 1));
    WeaponOf(*saw)->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::Bigger, 1));
    EXPECT_EQ(saw->CurrentSawIndex(), 2);
    EXPECT_TRUE(saw->saws[2]->ActiveSelf());
    EXPECT_EQ(ShownSaws(*saw), 1);
    // Checked between the second and the third upgrade, so the error found afterwards can only
    // come from the third.
    EXPECT_FALSE(tw.HasError("No more saws to upgrade"));
    WeaponOf(*saw)->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::Bigger, 1));
    EXPECT_TRUE(tw.HasError("No more saws to upgrade"));
    EXPECT_EQ(saw->CurrentSawIndex(), 2);
    EXPECT_EQ(ShownSaws(*saw), 1);

    WeaponOf(*saw)->SetWeaponActive(false);
    EXPECT_FALSE(saw->Owner().ActiveSelf());
    EXPECT_EQ(ShownSaws(*saw), 0);
    WeaponOf(*saw)->SetWeaponActive(true);
    EXPECT_TRUE(saw->saws[2]->ActiveSelf());
    EXPECT_EQ(ShownSaws(*saw), 1);
}

TEST_F(CloseRange, EmptySawOrRopeListsAreNamedAndTheWeaponStaysOff) {
    // MakeSaw switches the weapon on itself, so the error is expected as soon as it returns,
    // without a step.
    SawController* saw = MakeSaw(0);
    EXPECT_TRUE(tw.HasError("SawController on \"saws\" has an empty saws list; the saws stay off"));
    EXPECT_FALSE(saw->Owner().ActiveSelf());
    WreckBallController* ball = nullptr;
    {
        // The inner block ends the batch before the weapon is switched on below. MakeBall can't be
        // used here, because it fills the list.
        engine::World::CreationBatch batch(tw.world);
        SceneObject& weapon = MakeWeapon(MakeCar(), "ball");
        ball = weapon.AddComponent<WreckBallController>();
    }
    WeaponOf(*ball)->SetWeaponActive(true);
    EXPECT_TRUE(tw.HasError("WreckBallController on \"ball\" has an empty ballRopes list; the ball stays off"));
    EXPECT_FALSE(ball->Owner().ActiveSelf());
    WeaponOf(*ball)->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::MoreCount, 1));  // ignored, no crash
    Step(2);
}

TEST_F(CloseRange, SawDamageUpgradeScalesEveryBladeAndOtherUpgradesAreRefused) {
    SawController* saw = MakeSaw(2);
    WeaponOf(*saw)->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::Damage, 0.25f));
    // 2 * 1.25 = 2.5 on each blade, the one of the hidden second set-up included.
    for (CarTriggerDamager* d : saw->Damagers()) EXPECT_FLOAT_EQ(d->damagePerTrigger, 2.5f);
    // The loop above would pass on an empty list, so the number of blades is pinned down as well.
    ASSERT_EQ(saw->Damagers().size(), 2u) << "inactive set-ups' blades are found too";
    for (auto type : {WeaponUpgradeTypes::FireRate, WeaponUpgradeTypes::MoreCount, WeaponUpgradeTypes::FasterReload}) {
        WeaponOf(*saw)->UpgradeWeapon(Upgrade(type, 1));
        for (CarTriggerDamager* d : saw->Damagers()) EXPECT_FLOAT_EQ(d->damagePerTrigger, 2.5f);
        EXPECT_EQ(saw->CurrentSawIndex(), 0);
    }
    // One error for each of the three refused types, and none from the Damage upgrade before them.
    EXPECT_EQ(tw.log->Count(engine::LogLevel::Error), 3);
    EXPECT_TRUE(tw.HasError("Invalid upgrade type"));
}

TEST_F(CloseRange, UpgradesGivenRightAfterSwitchingOnAreKept) {
    // The use log replays a weapon and its upgrades in one frame, before any weapon's first frame.
    SawController* saw = MakeSaw(2, /*activate=*/false);
    // The saw and the ball hang on separate cars. No step runs until both have their upgrades, so
    // whatever the weapons do in their first frames must not put the saw back to index 0 or the
    // ball back to one rope.
    WreckBallController* ball = MakeBall();
    WeaponOf(*saw)->SetWeaponActive(true);
    WeaponOf(*saw)->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::Bigger, 1));
    WeaponOf(*ball)->SetWeaponActive(true);
    WeaponOf(*ball)->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::MoreCount, 1));
    Step(2);
    EXPECT_EQ(saw->CurrentSawIndex(), 1);
    EXPECT_TRUE(saw->saws[1]->ActiveSelf());
    EXPECT_EQ(ball->NumberOfActiveRopes(), 2);
    EXPECT_TRUE(ball->ballRopes[1]->ActiveSelf());
}

TEST_F(CloseRange, SawBladeDamagesWhatStaysInsideOncePerCooldownAndStopsSpinningWhilePaused) {
    SawController* saw = MakeSaw(1);
    HealthController* target = MakeTarget("person", Vec3(1.2f, 0, 0), 100);
    StepSeconds(1.01);
    // Every step sees the target inside; the 0.5 s cooldown lets through the first touch and one
    // more each half second.
    const float dealt = 100 - target->health;
    // Hits can fall at about 0, 0.5 and 1.0 s. The last lies so close to the end of the 1.01 s
    // that either two or three are accepted, which is 4 to 6 damage, and the remainder check
    // demands whole hits of 2.
    EXPECT_GE(dealt, 4.f);
    EXPECT_LE(dealt, 6.f);
    EXPECT_FLOAT_EQ(std::fmod(dealt, 2.f), 0.f);

    // The true lets the search include inactive objects. Pausing is then read from the component's
    // own switch, as the blade object itself isn't what gets checked.
    auto* spinner = saw->saws[0]->GetComponentInChildren<RotateAround>(true);
    WeaponOf(*saw)->PauseWeapon();
    EXPECT_FALSE(spinner->Enabled());
    WeaponOf(*saw)->ContinueWeapon();
    EXPECT_TRUE(spinner->Enabled());
}

TEST_F(CloseRange, WreckBallShowsOneRopeThenTwoAndScalesItsBalls) {
    WreckBallController* ball = MakeBall();
    // Made with its object active, the ball is out at once; the second rope waits for MoreCount.
    EXPECT_TRUE(ball->ballRopes[0]->ActiveSelf());
    EXPECT_FALSE(ball->ballRopes[1]->ActiveSelf());
    WeaponOf(*ball)->SetWeaponActive(false);
    EXPECT_FALSE(ball->ballRopes[0]->ActiveSelf());
    WeaponOf(*ball)->SetWeaponActive(true);
    EXPECT_TRUE(ball->ballRopes[0]->ActiveSelf());
    EXPECT_FALSE(ball->ballRopes[1]->ActiveSelf());

    WeaponOf(*ball)->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::Damage, 0.25f));
    // The factor of 1.25 applies to both ends of the range: 10 becomes 12.5 and 20 becomes 25.
    for (CarColliderDamager* d : ball->Damagers()) {
        EXPECT_FLOAT_EQ(d->damageRange.x, 12.5f);
        EXPECT_FLOAT_EQ(d->damageRange.y, 25.f);
    }
    WeaponOf(*ball)->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::Bigger, 1.5f));
    for (CarColliderDamager* d : ball->Damagers()) EXPECT_FLOAT_EQ(d->GetTransform().LocalScale().y, 1.5f);
    // Unlike the saw, which logs an error for a type it doesn't take, the ball ignores it quietly,
    // as the error count of 0 below shows.
    WeaponOf(*ball)->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::FireRate, 3));  // not honoured: nothing changes
    EXPECT_FLOAT_EQ(ball->Damagers()[0]->damageRange.x, 12.5f);
    EXPECT_EQ(tw.ErrorCount(), 0);

    WeaponOf(*ball)->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::MoreCount, 1));
    EXPECT_TRUE(ball->ballRopes[1]->ActiveSelf());
    // Both ropes are out by now, so this second upgrade has nothing left to show and must be
    // reported.
    WeaponOf(*ball)->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::MoreCount, 1));
    EXPECT_TRUE(tw.HasError("MoreCount upgrade is not implemented for more than 2 ropes"));

    WeaponOf(*ball)->SetWeaponActive(false);
    EXPECT_FALSE(ball->ballRopes[0]->ActiveSelf());
    EXPECT_FALSE(ball->ballRopes[1]->ActiveSelf());
    // The number of ropes won through the upgrade outlasts switching off and on.
    WeaponOf(*ball)->SetWeaponActive(true);
    EXPECT_TRUE(ball->ballRopes[1]->ActiveSelf());
}

// Speed 16 is the top of the speed range and so deals the top of the damage range, 20. Speed 4 is
// below the lower bound of 8 and deals nothing.
TEST_F(CloseRange, BallDamagesByImpactSpeed) {
    // A ball thrown at a person: fast it hurts along the damage range, slower than the speed range not at all.
    struct Case {
        float speed;
        bool hurts;
    };
    for (Case c : {Case{16, true}, Case{4, false}}) {
        SCOPED_TRACE(c.speed);
        // A world of its own for each case, so the ball and the person of the first can't touch
        // those of the second.
        vxtest::TestWorld w;
        HealthController* health = nullptr;
        engine::physics::Rigidbody* body = nullptr;
        {
            engine::World::CreationBatch batch(w.world);
            SceneObject& person = w.Create("person");
            person.SetTag("Enemy");
            person.GetTransform().SetPosition(Vec3(0, 0, 3));
            auto* pb = person.AddComponent<engine::physics::Rigidbody>();
            pb->isKinematic = true;
            pb->useGravity = false;
            person.AddComponent<engine::physics::BoxCollider>();
            health = person.AddComponent<HealthController>();
            health->health = 100;
            SceneObject& ball = w.Create("ball");
            body = ball.AddComponent<engine::physics::Rigidbody>();
            body->useGravity = false;
            body->mass = 40;
            ball.AddComponent<engine::physics::SphereCollider>()->radius = 0.5f;
            auto* damager = ball.AddComponent<CarColliderDamager>();
            damager->damageRange = {10, 20};
            damager->damageSpeedRange = {8, 16};
            damager->tagsToDamage = {"Enemy"};
        }
        w.Step(1, kStep);
        body->SetVelocity(Vec3(0, 0, c.speed));
        w.StepSeconds(0.5, kStep);
        // With damage rising evenly from 10 at speed 8 to 20 at speed 16, one unit of speed is
        // worth 1.25 damage. The tolerance of 0.5 therefore allows the impact to be about 0.4
        // units slower than the throw.
        if (c.hurts)
            EXPECT_NEAR(100 - health->health, 20, 0.5f);
        else
            EXPECT_FLOAT_EQ(health->health, 100);
    }
}

// Adds a car with a shield to the fixture and records the length of each countdown the weapon
// announces, so the tests can check when a rebuild starts and how long it is meant to take.
class Shield : public CloseRange {
protected:
    void SetUp() override {
        // The base set-up has to come first, as everything below builds in its world.
        CloseRange::SetUp();
        engine::World::CreationBatch batch(tw.world);
        car = &MakeCar();
        SceneObject& weapon = MakeWeapon(*car, "shield");
        weapon.AddComponent<engine::physics::SphereCollider>()->isTrigger = true;
        shield = weapon.AddComponent<ShieldController>();
        shield->explosionTemplate = engine::TemplateRef{"templates/weapons/shield_blast.json"};
        counters = WeaponOf(*shield)->CounterStarted.Connect([this](float d) { countdowns.push_back(d); });
        health = car->GetComponent<HealthController>();
    }
    // Inactive objects are counted too, so a blast that has been switched off but still exists
    // isn't missed.
    std::size_t Explosions() { return tw.world.FindAll<Explosion>(true).size(); }
    SceneObject* car = nullptr;
    ShieldController* shield = nullptr;
    HealthController* health = nullptr;
    std::vector<float> countdowns;
    // Declared after the list it writes to. Members are destroyed in reverse order, so the
    // connection is cut before the list goes.
    engine::ScopedConnection counters;
};

// The first hit costs the shield and not the car, the second reaches the car, and the rebuild is
// bracketed in time: still down after 4.9 s, up after 5.05 s.
TEST_F(Shield, AbsorbsOneHitWithABlastAndRebuildsAfterItsRecoverTime) {
    WeaponOf(*shield)->SetWeaponActive(true);
    ASSERT_TRUE(shield->IsActive());
    health->Damage(25);
    EXPECT_FLOAT_EQ(health->health, 100);
    EXPECT_FALSE(shield->IsActive());
    EXPECT_EQ(Explosions(), 1u);
    EXPECT_EQ(countdowns, std::vector<float>{5});
    health->Damage(25);  // down: the car takes it
    EXPECT_FLOAT_EQ(health->health, 75);
    EXPECT_EQ(Explosions(), 1u);
    StepSeconds(4.9);
    EXPECT_FALSE(shield->IsActive());
    StepSeconds(0.15);
    EXPECT_TRUE(shield->IsActive());

    WeaponOf(*shield)->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::FasterReload, 0.5f));
    WeaponOf(*shield)->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::Damage, 3));  // not honoured
    EXPECT_FLOAT_EQ(shield->shieldRecoverTime, 2.5f);
    // Only there to bring the shield down and start the shorter rebuild, checked on both sides of
    // 2.5 s, at 2.45 and 2.55 s.
    health->Damage(10);
    StepSeconds(2.45);
    EXPECT_FALSE(shield->IsActive());
    StepSeconds(0.1);
    EXPECT_TRUE(shield->IsActive());
}

TEST_F(Shield, SwitchedOffItGoesDownShowsTheRebuildAndWaitsForTheNextSwitchOn) {
    WeaponOf(*shield)->SetWeaponActive(true);
    WeaponOf(*shield)->SetWeaponActive(false);
    EXPECT_FALSE(shield->IsActive());
    // Switching off announces the countdown as a hit would, although no hit came.
    EXPECT_EQ(countdowns, std::vector<float>{5});
    health->Damage(10);
    EXPECT_FLOAT_EQ(health->health, 90) << "no bypass while down";
    // Longer than the 5 s rebuild, so the shield stays down because it is off and not for lack of
    // time.
    StepSeconds(6);
    EXPECT_FALSE(shield->IsActive());
    WeaponOf(*shield)->SetWeaponActive(true);
    EXPECT_TRUE(shield->IsActive());
    // A dead car's shield (paused weapon) never rebuilds.
    health->Damage(1);
    WeaponOf(*shield)->PauseWeapon();
    StepSeconds(6);
    EXPECT_FALSE(shield->IsActive());
}

// Hands the bullets' colliders straight to the shield's trigger method, so neither flight nor
// physics contact is involved. The two bullets differ only in name and in shieldIgnore.
TEST_F(Shield, StopsEnemyBulletsButLetsThePlayersThrough) {
    WeaponOf(*shield)->SetWeaponActive(true);
    auto bullet = [&](bool shieldIgnore) {
        SceneObject& o = tw.Create(shieldIgnore ? "player bullet" : "enemy bullet");
        o.SetTag("Bullet");
        o.GetTransform().SetPosition(Vec3(0, 0, 2));
        BulletController* b = BuildBullet(o);
        b->shieldIgnore = shieldIgnore;
        return b;
    };
    BulletController* mine = bullet(true);
    shield->OnTriggerEnter(*mine->GetComponent<engine::physics::Collider>());
    EXPECT_TRUE(shield->IsActive());
    EXPECT_TRUE(mine->Owner().ActiveInHierarchy());

    BulletController* theirs = bullet(false);
    // Held as a reference because the contact may destroy the bullet. The check below accepts both
    // ends, destroyed or switched off.
    engine::Ref<engine::SceneObject> theirsObject(&theirs->Owner());
    shield->OnTriggerEnter(*theirs->GetComponent<engine::physics::Collider>());
    Step();
    EXPECT_FALSE(shield->IsActive());
    EXPECT_TRUE(!theirsObject || !theirsObject->ActiveInHierarchy()) << "the enemy bullet is gone";
    EXPECT_FLOAT_EQ(health->health, 100);
    EXPECT_EQ(Explosions(), 1u);
}

TEST_F(CloseRange, PusherPushesBackAfterEachSecondOfContactAndForgetsDestroyedColliders) {
    // Held by pointer so that it can be ended in the middle of the test by the reset below, while
    // the car, pusher and wall stay in scope.
    auto batch = std::make_unique<engine::World::CreationBatch>(tw.world);
    SceneObject& car = tw.Create("car");
    auto* body = car.AddComponent<engine::physics::Rigidbody>();
    // Not kinematic, unlike the other cars here, because the push has to show as velocity. Without
    // gravity nothing else should set it moving.
    body->useGravity = false;
    car.AddComponent<engine::physics::BoxCollider>();
    SceneObject& volume = tw.Create("pusher", &car);
    auto* pusher = volume.AddComponent<CarPusherCollider>();
    pusher->tags = {"Obstacle"};
    pusher->jumpForce = 10;
    pusher->durationToJump = 1;
    pusher->carBody.Reset(body);
    SceneObject& wall = tw.Create("wall");
    wall.SetTag("Obstacle");
    // Far out of reach, so the two never really touch. The contact is reported by hand below, and
    // as no exit follows it lasts until the wall is destroyed.
    wall.GetTransform().SetPosition(Vec3(0, 0, 20));
    auto* wallCollider = wall.AddComponent<engine::physics::BoxCollider>();
    batch.reset();
    Step();
    pusher->OnTriggerEnter(*wallCollider);
    StepSeconds(0.9);
    EXPECT_NEAR(body->Velocity().z, 0, 1e-4);
    // The contact is now 1.05 s old, just past the 1 s needed for the first push. One more second
    // brings it to 2.05 s and the second push.
    StepSeconds(0.15);
    const float first = body->Velocity().z;
    EXPECT_LT(first, -0.001f) << "pushed backwards";
    StepSeconds(1.0);
    EXPECT_LT(body->Velocity().z, first - 0.001f) << "and again a second later";
    // Destroyed without an exit call, so the pusher has to drop the contact on its own.
    tw.world.DestroyNow(wall);
    Step();
    EXPECT_EQ(pusher->ContactCount(), 0u);
}

}  // namespace
}  // namespace weapons_test
