// The mine dropper and its mines, the explosion, the rocket box and the fire trail with its poison
// ribbon, each built in code (mines and blasts from the shipped weapon templates).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/particle_system.h"
#include "engine/render/spline.h"
#include "engine/render/spline_ribbon.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "game/weapons/area/collision_particle.h"
#include "game/weapons/area/explosion.h"
#include "game/weapons/area/fire_trail.h"
#include "game/weapons/area/mine.h"
#include "game/weapons/area/mine_spawner.h"
#include "game/weapons/area/poison_area.h"
#include "game/weapons/area/poison_area_creator.h"
#include "game/weapons/area/poison_trigger.h"
#include "game/weapons/area/rocket_box.h"
#include "tests/game/weapons/weapons_fixture.h"

namespace weapons_test {
namespace {

using Vortanix::Consumables::WeaponUpgrade;
using Vortanix::Consumables::WeaponUpgradeTypes;

const TemplateRef kMine{"templates/weapons/mine.json"};
const TemplateRef kPoisonArea{"templates/weapons/poison_area.json"};
const TemplateRef kBlast{"templates/weapons/mine_blast.json"};

// The second value matters only to upgrades that change two things at once, such as Bigger on the
// dropper; the others leave it at 0.
WeaponUpgrade Upgrade(WeaponUpgradeTypes type, float value, float value2 = 0) {
    WeaponUpgrade u;
    u.weaponUpgradeType = type;
    u.value = value;
    u.value2 = value2;
    return u;
}

/// The smaller angle between two angles in degrees.
float AngleBetween(float a, float b) {
    // Euler angles may come back in another turn: 230 against -130 differs by 360, which reduces
    // to 0. For 350 against 10 the difference of 340 folds to 20.
    const float d = std::fmod(std::fabs(a - b), 360.f);
    return d > 180 ? 360 - d : d;
}

// Holds a dropper rig for the mine tests and serves as the plain fixture for other area weapons.
// Tests steer the dropper by moving its aim point, since that decides where the next mine lands.
class Area : public WeaponsTest {
protected:
    // Everything is configured inside one batch, so the components initialise with the template,
    // points and timings already in place. The weapon is switched on last, and a test that only
    // steps the world will see mines being laid.
    MineSpawner* MakeDropper(const TemplateRef& mine = kMine) {
        engine::World::CreationBatch batch(tw.world);
        SceneObject& weapon = tw.Create("dropper");
        weapon.AddComponent<WeaponController>();
        auto* dropper = weapon.AddComponent<MineSpawner>();
        dropper->mineTemplate = mine;
        SceneObject& spawn = tw.Create("spawn", &weapon);
        aim = &tw.Create("aim", &weapon);
        // The mine lands here, 4 in front of the weapon, and the minimum distance of 2 is measured
        // from one landing place to the next.
        aim->GetTransform().SetLocalPosition(Vec3(0, 0, 4));
        dropper->spawnPoint.Reset(&spawn);
        dropper->aimPoint.Reset(aim);
        dropper->minDistanceForNewMine = 2;
        dropper->reloadTime = 0.5f;
        dropper->jumpDuration = 0.3f;
        weapon.GetComponent<WeaponController>()->SetWeaponActive(true);
        return dropper;
    }
    // The result has to include mines whose component is still disabled, because a tossed mine
    // stays disabled until it lands.
    std::vector<Mine*> Mines() { return tw.world.FindAll<Mine>(true); }
    std::vector<Explosion*> Blasts() { return tw.world.FindAll<Explosion>(true); }
    // Null until MakeDropper has run; the world owns the object.
    SceneObject* aim = nullptr;
};

TEST_F(Area, DropperLaysOnlyPastTheMinimumDistanceAndArmsTheMineWhenItLands) {
    MineSpawner* dropper = MakeDropper();
    std::vector<float> counters;
    auto c = dropper->GetComponent<WeaponController>()->CounterStarted.Connect([&](float d) { counters.push_back(d); });
    // Slightly more than the 0.5 s reload, so the first mine is out but, with a 0.3 s jump, still
    // in the air. The next 0.4 s is longer than the jump, so it must have landed and armed by
    // then.
    StepSeconds(0.55);
    ASSERT_EQ(Mines().size(), 1u);
    Mine* mine = Mines()[0];
    EXPECT_FALSE(mine->Enabled()) << "tossed: not armed yet";
    EXPECT_EQ(counters, std::vector<float>{0.5f});
    StepSeconds(0.4);
    EXPECT_TRUE(mine->Enabled());
    EXPECT_NEAR(glm::distance(mine->GetTransform().Position(), Vec3(0, 0, 4)), 0, 1e-3);
    EXPECT_NEAR(mine->GetTransform().LocalScale().x, 1, 1e-3);
    // Standing still: no second mine, however long; the cooldown waits for a laid mine.
    StepSeconds(2);
    EXPECT_EQ(Mines().size(), 1u);
    EXPECT_EQ(counters.size(), 1u);
    aim->GetTransform().SetLocalPosition(Vec3(0, 0, 5.5f));  // 1.5 from the last: still too close
    Step(2);
    EXPECT_EQ(Mines().size(), 1u);
    // Now 2.5 from the mine at z = 4, past the minimum of 2. One step is enough because the reload
    // ran out during the long wait, and the second counter shows that laying a mine is what starts
    // the next cooldown.
    aim->GetTransform().SetLocalPosition(Vec3(0, 0, 6.5f));
    Step(1);
    EXPECT_EQ(Mines().size(), 2u) << "laid at once: the timer had long run out";
    EXPECT_EQ(counters.size(), 2u);
}

TEST_F(Area, DropperUpgradesChangeTheMinesItLays) {
    MineSpawner* dropper = MakeDropper();
    auto* weapon = dropper->GetComponent<WeaponController>();
    // The first value drives both size and range, making them half as large again; the second
    // drives damage separately, so a mix-up of the two values would show here.
    weapon->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::Bigger, 0.5f, 0.2f));
    EXPECT_FLOAT_EQ(dropper->mineSize, 1.5f);
    EXPECT_FLOAT_EQ(dropper->damageRange, 15);
    EXPECT_FLOAT_EQ(dropper->damage, 1.2f);
    // The value is a share taken off the reload time: 0.5 * (1 - 0.2) = 0.4, not 0.5 - 0.2.
    weapon->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::FasterReload, 0.2f));
    EXPECT_FLOAT_EQ(dropper->reloadTime, 0.4f);
    weapon->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::MultiShot, 5));  // not honoured
    EXPECT_FLOAT_EQ(dropper->reloadTime, 0.4f);
    EXPECT_FLOAT_EQ(dropper->mineSize, 1.5f);
    // Laying directly avoids waiting for the reload, and the returned mine must already carry the
    // dropper's upgraded range and damage.
    Mine* mine = dropper->TryLayMine();
    ASSERT_NE(mine, nullptr);
    EXPECT_FLOAT_EQ(mine->damageRadius, 15);
    EXPECT_FLOAT_EQ(mine->damage, 1.2f);
}

TEST_F(Area, DropperWithATemplateWithoutAMineSaysSoAndLaysNothing) {
    // The blast template is a valid object that lacks a Mine component. The dropper must report
    // this by name and then refuse every attempt, with TryLayMine returning null instead of a
    // half-built mine.
    MineSpawner* dropper = MakeDropper(kBlast);
    StepSeconds(1);
    EXPECT_TRUE(tw.HasError("MineSpawner on \"dropper\": mineTemplate \"templates/weapons/mine_blast.json\" has no Mine "
                            "component; it lays no mines"));
    EXPECT_TRUE(Mines().empty());
    EXPECT_EQ(dropper->TryLayMine(), nullptr);
}

TEST_F(Area, MineGoesOffOnceForATaggedColliderAndLivesOnlyItsLifetime) {
    HealthController* first = MakeTarget("first", Vec3(0.5f, 0, 0), 100);
    HealthController* second = MakeTarget("second", Vec3(-0.5f, 0, 0), 100);
    SceneObject* crate = &tw.Create("crate");
    crate->AddComponent<engine::physics::BoxCollider>();
    // Created straight from the template, without a dropper, so damage and radius are set by hand
    // below before anything touches the mine.
    SceneObject* object = engine::Instantiate(tw.world, kMine, Vec3(0), Quat(1, 0, 0, 0));
    ASSERT_NE(object, nullptr);
    Mine* mine = object->GetComponent<Mine>();
    mine->damage = 20;
    mine->damageRadius = 4;
    // The trigger handler is called directly to fix the order of contacts and to keep them all
    // within a single frame.
    mine->OnTriggerEnter(*crate->GetComponent<engine::physics::Collider>());  // untagged: nothing
    EXPECT_FALSE(mine->HasExploded());
    mine->OnTriggerEnter(*first->GetComponent<engine::physics::Collider>());
    // The second contact comes before the world has stepped, while the mine object may still
    // exist. It must not create another blast, so the mine has to remember that it has gone off.
    mine->OnTriggerEnter(*second->GetComponent<engine::physics::Collider>());
    ASSERT_EQ(Blasts().size(), 1u);
    EXPECT_FLOAT_EQ(Blasts()[0]->explosionRadius, 4);
    EXPECT_FLOAT_EQ(Blasts()[0]->explosionDamage, 20);
    Step(2);
    // At 0.5 from the centre of a radius of 4, the damage is 20 * (1 - 0.125) = 17.5, leaving
    // 82.5. A second blast would have taken another 17.5 from each.
    EXPECT_NEAR(first->health, 100 - 20 * (1 - 0.5f / 4), 1e-3);
    EXPECT_NEAR(second->health, 100 - 20 * (1 - 0.5f / 4), 1e-3);
    EXPECT_TRUE(Mines().empty());

    // Placed 30 away so that nothing sets it off and its lifetime alone ends it. The weak
    // reference turns false once the object is destroyed, which a raw pointer could not show.
    SceneObject* idle = engine::Instantiate(tw.world, kMine, Vec3(30, 0, 0), Quat(1, 0, 0, 0));
    idle->GetComponent<Mine>()->lifetime = 1;
    engine::Ref<SceneObject> idleRef(idle);
    StepSeconds(1.1);
    EXPECT_FALSE(idleRef);
}

class Blast : public WeaponsTest {
protected:
    // The fields are set before the batch closes, so the explosion starts with them. Damage is not
    // dealt by this call; the tests step the world before reading any health.
    Explosion* MakeBlast(float radius, float damage, bool radial = true) {
        engine::World::CreationBatch batch(tw.world);
        SceneObject& o = tw.Create("blast");
        auto* e = o.AddComponent<Explosion>();
        e->explosionRadius = radius;
        e->explosionDamage = damage;
        e->radialExplosionDamage = radial;
        e->effectiveTags = {"Enemy"};
        return e;
    }
};

TEST_F(Blast, DamageFallsOffWithTheDistanceOfEachObject) {
    struct Case {
        float x;
        bool radial;
        float expectedDamage;
    };
    // Radial damage is 10 * (1 - distance / 5), so 2.5 gives 5. At 6 the factor would be -0.2 and
    // must be held at 0 instead of healing the target. Without radial falloff the full 10 applies
    // right up to the edge, as at 4.9.
    for (Case c : {Case{0, true, 10}, Case{2.5f, true, 5}, Case{6, true, 0}, Case{2.5f, false, 10}, Case{4.9f, false, 10}}) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " radial " << c.radial);
        HealthController* target = MakeTarget("t", Vec3(c.x, 0, 0), 100);
        // A box of size 4 centred at x = 6 starts at x = 4. The collider is thus found inside the
        // radius of 5 while the object's own position, which the falloff uses, lies outside it.
        if (c.x > 5) target->GetComponent<engine::physics::BoxCollider>()->size = Vec3(4);  // reaches into the sphere
        MakeBlast(5, 10, c.radial);
        Step(2);
        EXPECT_NEAR(100 - target->health, c.expectedDamage, 1e-3);
        // Targets and blasts are removed at once, so that no case is hit by, or finds, what an
        // earlier one left behind.
        tw.world.DestroyNow(target->Owner());
        for (Explosion* e : tw.world.FindAll<Explosion>(true)) tw.world.DestroyNow(e->Owner());
    }
}

TEST_F(Blast, EachBodyOnceAndOnlyTheFirstBodilessColliderAndZeroRadiusReachesNothing) {
    HealthController* car = MakeTarget("car", Vec3(1, 0, 0), 100);
    // The extra colliders are tagged children of the car, so each would qualify on its own; only
    // their shared body keeps the damage from being dealt three times.
    for (int i = 0; i < 2; ++i) {
        SceneObject& part = tw.Create("part", &car->Owner());
        part.SetTag("Enemy");
        part.GetTransform().SetLocalPosition(Vec3(0, 0, 0.5f * static_cast<float>(i + 1)));
        part.AddComponent<engine::physics::BoxCollider>();
    }
    HealthController* statue1 = nullptr;
    HealthController* statue2 = nullptr;
    // The statues have health and colliders but no Rigidbody. Which of them the blast meets first
    // is not fixed, so the check below adds their health: one hit of 10 leaves 190, two would
    // leave 180.
    for (HealthController** s : {&statue1, &statue2}) {
        SceneObject& o = tw.Create("statue");
        o.SetTag("Enemy");
        o.GetTransform().SetPosition(Vec3(0, 0, s == &statue1 ? 1.f : -1.f));
        o.AddComponent<engine::physics::BoxCollider>();
        *s = o.AddComponent<HealthController>();
        (*s)->health = 100;
    }
    MakeBlast(5, 10, /*radial=*/false);
    Step(2);
    EXPECT_FLOAT_EQ(car->health, 90) << "three colliders, one body: damaged once";
    // Colliders without a body count as one entry between them.
    EXPECT_FLOAT_EQ(statue1->health + statue2->health, 190);

    // With a radius of 0 the radial falloff would divide by zero, so this case has to end in a
    // warning, with the car still at 90.
    MakeBlast(0, 10);
    Step(2);
    EXPECT_FLOAT_EQ(car->health, 90);
    EXPECT_TRUE(tw.HasWarning("Explosion on \"blast\": explosionRadius 0 reaches nothing"));
}

TEST_F(Area, RocketCapsOpenWithTheGunsTimeLeftToFireAndCloseAfterTheVolley) {
    SceneObject* right = nullptr;
    SceneObject* left = nullptr;
    // A fire rate of 0.5 is one volley every 2 s. The steps below count towards that moment, and
    // the time left before it decides when the caps open.
    Gun g = MakeGun(Vec3(0), [](GunController& gun) { gun.fireRate = 0.5f; }, /*withTurret=*/false);
    RocketBox* box = nullptr;
    {
        // The caps are assigned before the batch closes, so the box finds both when it
        // initialises.
        engine::World::CreationBatch batch(tw.world);
        right = &tw.Create("cap R", g.object);
        left = &tw.Create("cap L", g.object);
        box = g.object->AddComponent<RocketBox>();
        box->rightCap.Reset(right);
        box->leftCap.Reset(left);
    }
    g.gun->SetFireStatus(true);
    Step();
    EXPECT_FALSE(box->IsOpened());
    StepSeconds(1.44);  // 0.54 s left
    EXPECT_FALSE(box->IsOpened());
    // The caps open between 0.54 s and 0.48 s before the volley, early enough to have swung clear
    // when it leaves.
    StepSeconds(0.06);  // 0.48 s left
    EXPECT_TRUE(box->IsOpened());
    StepSeconds(0.45);  // the caps have swung open, the volley is due
    EXPECT_EQ(bulletsMade, 0);
    // The caps turn in opposite directions about z. The wide tolerance allows for a swing that is
    // just finishing, and AngleBetween for -130 being read back as 230.
    EXPECT_NEAR(AngleBetween(right->GetTransform().LocalEulerAngles().z, 130), 0, 10);
    EXPECT_NEAR(AngleBetween(left->GetTransform().LocalEulerAngles().z, -130), 0, 10);
    StepSeconds(0.06);
    EXPECT_EQ(bulletsMade, 1);
    EXPECT_FALSE(box->IsOpened()) << "closing right after the volley";
    // Long enough for the closing swing to finish, hence the much tighter tolerance on the closed
    // angles.
    StepSeconds(0.55);
    EXPECT_NEAR(AngleBetween(right->GetTransform().LocalEulerAngles().z, 0), 0, 0.1);
    EXPECT_NEAR(AngleBetween(left->GetTransform().LocalEulerAngles().z, 0), 0, 0.1);
}

class FireTrailTest : public WeaponsTest {
protected:
    // The weapon hangs under the car because the trail follows the wheel slips raised by the rig
    // on its parent. It starts switched off, and each test switches it on itself.
    void SetUp() override {
        WeaponsTest::SetUp();
        engine::World::CreationBatch batch(tw.world);
        car = &tw.Create("car");
        rig = car->AddComponent<RCarController>();
        SceneObject& weapon = tw.Create("fire", car);
        weapon.AddComponent<WeaponController>();
        trail = weapon.AddComponent<FireTrail>();
        creator = weapon.AddComponent<PoisonAreaCreator>();
        creator->poisonAreaTemplate = kPoisonArea;
        creator->areaDuration = 0.5f;
        SceneObject& fx = tw.Create("fx", &weapon);
        auto* particles = fx.AddComponent<engine::render::ParticleSystem>();
        // Keeps the particle system silent by itself, so any fire comes from the trail.
        particles->playOnAwake = false;
        trail->fireTrailParticle.Reset(particles);
        // Also sets how long the poison points live, as the trail's duration is handed on to the
        // area.
        trail->trailDuration = 1;
    }
    /// One slipping wheel at the car's position.
    void Slip() { rig->OnWheelSlip.Raise(car->GetTransform().Position()); }
    // Moves the car without driving it, so no slip happens unless a test raises one.
    void DriveTo(Vec3 p) { car->GetTransform().SetPosition(p); }
    WeaponController* Weapon() { return trail->GetComponent<WeaponController>(); }

    SceneObject* car = nullptr;
    RCarController* rig = nullptr;
    FireTrail* trail = nullptr;
    PoisonAreaCreator* creator = nullptr;
};

// A slip is handled within the call that raises it, so the emit count can be checked without a
// step.
TEST_F(FireTrailTest, LaysPoisonOnlyWhileAWheelSlipsAndOnlyWhileOn) {
    int emits = 0;
    auto c = trail->OnFireEmit.Connect([&] { ++emits; });
    Slip();
    EXPECT_EQ(emits, 0) << "off: not listening";
    Weapon()->SetWeaponActive(true);
    Step();
    EXPECT_EQ(creator->ActiveArea(), nullptr) << "no slip, no poison";
    // Five slips 1.5 apart are far enough from each other for each to add a point, and close
    // enough in time for all of them to join the same area.
    for (int i = 1; i <= 5; ++i) {
        DriveTo(Vec3(0, 0, static_cast<float>(i) * 1.5f));
        Slip();
        Step();
    }
    EXPECT_EQ(emits, 5);
    ASSERT_NE(creator->ActiveArea(), nullptr);
    EXPECT_GE(creator->ActiveArea()->PointCount(), 5u);
    EXPECT_EQ(tw.world.FindAll<PoisonArea>().size(), 1u) << "one area grows";
    // Switching off must drop the connection to the rig as well, otherwise the slip that follows
    // would raise the count to 6.
    Weapon()->SetWeaponActive(false);
    Slip();
    EXPECT_EQ(emits, 5);
}

TEST_F(FireTrailTest, AreaEmptiesAndGoesAndAFreshSlipStartsANewOne) {
    Weapon()->SetWeaponActive(true);
    // The area exists as soon as the slip returns, so it can be held here by a weak reference and
    // watched until it is destroyed.
    Slip();
    engine::Ref<PoisonArea> first(creator->ActiveArea());
    ASSERT_TRUE(first);
    EXPECT_FLOAT_EQ(first->particleDuration, 1) << "points live as long as the fire";
    // Wheels spinning in place: no new points, and the area's points expire before areaDuration
    // would let go of it. The creator holds it weakly.
    creator->areaDuration = 10;
    // At 60 frames a second this is about 1.5 s, longer than the 1 s the points live. Slipping
    // continues throughout, which proves that slips on the same spot do not renew the points.
    for (int i = 0; i < 90; ++i) {
        Slip();
        Step();
    }
    EXPECT_FALSE(first) << "its points expired";
    // Moving away first makes this slip count as a new point, and the creator must notice that its
    // old area is gone.
    DriveTo(Vec3(0, 0, 3));
    Slip();
    ASSERT_NE(creator->ActiveArea(), nullptr) << "a new area, not a destroyed one";
    EXPECT_NE(creator->ActiveArea(), first.Get());

    // After areaDuration without points the creator lets go; the next slip starts a new area.
    creator->areaDuration = 0.5f;
    engine::Ref<PoisonArea> second(creator->ActiveArea());
    // 0.6 s lies between the creator's 0.5 s patience and the 1 s life of the points. That gap is
    // what lets the test see an area that is abandoned but still alive.
    StepSeconds(0.6);
    EXPECT_EQ(creator->ActiveArea(), nullptr);
    EXPECT_TRUE(second) << "let go of, it still lives until its points expire";
    DriveTo(Vec3(0, 0, 8));
    Slip();
    EXPECT_NE(creator->ActiveArea(), second.Get());
}

TEST_F(FireTrailTest, UpgradesLengthenTheFireAndStrengthenThePoison) {
    Weapon()->SetWeaponActive(true);
    // Durations grow by a share: 1 * (1 + 0.5) = 1.5. The particle system's lifetime must follow,
    // or the visible fire and the poison would end at different times.
    Weapon()->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::LongerDuration, 0.5f));
    EXPECT_FLOAT_EQ(trail->trailDuration, 1.5f);
    EXPECT_FLOAT_EQ(trail->fireTrailParticle->startLifetime, 1.5f);
    Weapon()->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::Damage, 0.5f));
    EXPECT_FLOAT_EQ(trail->damagePercentagePerSeconds, 15);
    Weapon()->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::FireRate, 3));  // not honoured
    EXPECT_FLOAT_EQ(trail->trailDuration, 1.5f);
    EXPECT_FLOAT_EQ(trail->damagePercentagePerSeconds, 15);
}

TEST_F(FireTrailTest, RibbonPoisonsUnitsStandingOnItAndAgainOnAFreshContact) {
    Weapon()->SetWeaponActive(true);
    trail->poisonDuration = 2;
    trail->damagePercentagePerSeconds = 20;
    trail->trailDuration = 30;  // the ribbon stays for the test
    // An upgrade of 0 leaves the duration at 30 but runs the upgrade path, which carries the value
    // written directly above over to the particle system.
    trail->GetComponent<WeaponController>()->UpgradeWeapon(Upgrade(WeaponUpgradeTypes::LongerDuration, 0));
    // Seven slips lay a ribbon along x = 0 from z = 0 to 7.2, so it passes the units placed at z =
    // 3.5.
    for (int i = 0; i <= 6; ++i) {
        DriveTo(Vec3(0, 0, static_cast<float>(i) * 1.2f));
        Slip();
        Step();
    }
    HealthController* onIt = nullptr;
    HealthController* beside = nullptr;
    std::vector<float> poisoned;
    engine::ScopedConnection c;
    {
        // The batch lets each unit get its PoisonTrigger before it initialises, so the trigger
        // finds the health controller beside it.
        engine::World::CreationBatch batch(tw.world);
        onIt = MakeTarget("on it", Vec3(0.2f, 0, 3.5f), 100);
        beside = MakeTarget("beside", Vec3(4, 0, 3.5f), 100);
        for (HealthController* h : {onIt, beside}) h->Owner().AddComponent<PoisonTrigger>();
    }
    StepSeconds(1);
    EXPECT_LT(onIt->health, 100);
    EXPECT_FLOAT_EQ(beside->health, 100) << "inside the area's box but off the ribbon";
    // Three seconds have now passed on the ribbon, but the poison lasts 2. If every frame of
    // contact renewed it, the loss would be near 60 instead of 40.
    StepSeconds(2);
    // One contact however long it stands there: 2 s at 20 per second.
    EXPECT_NEAR(100 - onIt->health, 40, 1.5f);
    // Off the ribbon and back on: poisoned afresh.
    onIt->Owner().GetTransform().SetPosition(Vec3(6, 0, 3.5f));
    // The unit has to spend some frames off the ribbon so that the contact really ends; only then
    // does its return count as a new one.
    Step(3);
    onIt->Owner().GetTransform().SetPosition(Vec3(0.2f, 0, 3.5f));
    StepSeconds(1);
    // Health was about 60, and another second at 20 brings it to roughly 40. Falling below 50 is
    // only possible if the poison started again.
    EXPECT_LT(onIt->health, 60 - 10);
}

TEST_F(Area, PoisonTriggerWithoutHealthAndPoisonWithoutAnAreaAreHandled) {
    SceneObject& stray = tw.Create("stray");
    // Without a health controller the trigger has nothing to hurt, and is expected to report the
    // object by name and not fail.
    stray.AddComponent<PoisonTrigger>();
    HealthController* unit = MakeTarget("unit", Vec3(0), 100);
    auto* trigger = unit->Owner().AddComponent<PoisonTrigger>();
    SceneObject& fake = tw.Create("fake poison");
    // Carries the tag of poison and a trigger collider but no PoisonArea to supply damage or
    // duration. The handler is also called directly below, so the case is covered even if physics
    // reports no contact.
    fake.SetTag("Poison");
    auto* box = fake.AddComponent<engine::physics::BoxCollider>();
    box->isTrigger = true;
    Step(2);
    EXPECT_TRUE(tw.HasError("No HealthController found on stray"));
    trigger->OnTriggerStay(*box);
    StepSeconds(0.5);
    EXPECT_FLOAT_EQ(unit->health, 100);
}

TEST_F(Area, CollisionParticleBurstsAtTheContactPointForATaggedObjectOnly) {
    SceneObject& knocker = tw.Create("knocker");
    auto* effect = knocker.AddComponent<CollisionParticle>();
    effect->tags = {"Enemy"};
    effect->emitPerCollision = 7;
    SceneObject& sparks = tw.Create("sparks");
    auto* system = sparks.AddComponent<engine::render::ParticleSystem>();
    // Nothing plays by itself, so the particle count comes from the collision bursts alone.
    system->playOnAwake = false;
    effect->particles.emplace_back(&sparks);
    SceneObject& crate = tw.Create("crate");
    SceneObject& enemy = tw.Create("enemy");
    enemy.SetTag("Enemy");
    // Builds the collision by hand and calls the handler, so no bodies have to meet. The two calls
    // differ only in the tag of the other object.
    auto hit = [&](SceneObject& other) {
        engine::physics::Collision c;
        c.collider = other.AddComponent<engine::physics::BoxCollider>();
        c.contacts.push_back({Vec3(3, 1, 2)});
        effect->OnCollisionEnter(c);
    };
    hit(crate);
    Step();
    EXPECT_EQ(system->ParticleCount(), 0) << "untagged";
    hit(enemy);
    Step();
    EXPECT_EQ(system->ParticleCount(), 7);
}

}  // namespace
}  // namespace weapons_test
