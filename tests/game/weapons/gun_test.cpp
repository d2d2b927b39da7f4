// The gun's clock, its volleys and what changes its values.
#include <cmath>

#include "game/economy/cheats/god_manager.h"
#include "game/enemies/base/wave_gun_parameters.h"
#include "tests/game/weapons/weapons_fixture.h"

namespace weapons_test {
namespace {

using Vortanix::Consumables::WeaponUpgrade;

WeaponUpgrade Upgrade(Vortanix::Consumables::WeaponUpgradeTypes type, float value = 0) {
    WeaponUpgrade u;
    u.weaponUpgradeType = type;
    u.value = value;
    return u;
}

class GunTest : public WeaponsTest {
protected:
    /// Physics steps (from now) at which volleys came, with the CounterStarted durations.
    struct Log {
        std::vector<int> volleySteps;
        std::vector<float> counters;
    };
    Log Run(Gun& g, int steps) {
        Log log;
        int step = 0;
        auto c = g.weapon->CounterStarted.Connect([&](float d) {
            log.counters.push_back(d);
            log.volleySteps.push_back(step);
        });
        for (step = 1; step <= steps; ++step) Step();
        c.Disconnect();
        return log;
    }
};

TEST_F(GunTest, VolleysComeOnTheGunsOwnClockOneFullIntervalAfterFiringStarts) {
    Gun g = MakeGun(
        Vec3(0), [](GunController& gun) { gun.fireRate = 2; }, /*withTurret=*/false);
    Step();
    g.gun->SetFireStatus(true);
    Log log = Run(g, 76);
    EXPECT_EQ(log.volleySteps, (std::vector<int>{25, 50, 75}));
    EXPECT_EQ(log.counters, (std::vector<float>{0.5f, 0.5f, 0.5f}));
    EXPECT_EQ(bullets.size(), 3u);

    // Switching off and on restarts the clock: the next volley is a whole interval away again.
    Step(10);
    g.gun->SetFireStatus(false);
    g.gun->SetFireStatus(true);
    EXPECT_FLOAT_EQ(g.gun->GetLeftTimeToFire(), 0.5f);
    EXPECT_EQ(Run(g, 25).volleySteps, std::vector<int>{25});
}

// The debug switch that takes the guns off: a gun made while it is on removes itself before firing.
TEST_F(GunTest, TheNoGunsSwitchRemovesAGunBeforeItsFirstFrame) {
    auto* god = tw.CreateWith<Vortanix::GodManager>("god");
    god->noGuns = true;
    engine::Ref<SceneObject> gun(MakeGun(Vec3(0), {}, /*withTurret=*/false).object);
    Step();
    EXPECT_FALSE(gun) << "the gun's object is gone";
    god->noGuns = false;
    engine::Ref<SceneObject> kept(MakeGun(Vec3(0), {}, /*withTurret=*/false).object);
    Step();
    EXPECT_TRUE(kept);
}

TEST_F(GunTest, BurstFireShootsItsCountThenPauses) {
    Gun g = MakeGun(
        Vec3(0),
        [](GunController& gun) {
            gun.burstFire = true;
            gun.burstFireCount = 3;
            gun.fireDelay = 0.1f;
            gun.burstDelay = 1;
        },
        false);
    Step();
    g.gun->SetFireStatus(true);
    Log log = Run(g, 100);
    // 0.1, 0.2, 0.3 s, then the pause of 1 s and a further 0.1 s: 1.4, 1.5, 1.6 s.
    EXPECT_EQ(log.volleySteps, (std::vector<int>{5, 10, 15, 70, 75, 80}));
    for (float d : log.counters) EXPECT_FLOAT_EQ(d, 0.1f);
}

TEST_F(GunTest, AVolleyLaysItsBulletsAcrossTheMuzzleWithTheirLaunchDelays) {
    Gun g = MakeGun(
        Vec3(0, 1, 0),
        [](GunController& gun) {
            gun.multiBulletCount = 3;
            gun.multiBulletGap = 0.2f;
            gun.multiBulletFireDelay = 0.1f;
            gun._muzzlePoint = Vec3(0, 0.5f, 1);
        },
        false);
    Step();
    int fired = 0;
    g.gun->onFire.AddListener([&] { ++fired; });
    g.gun->Fire();
    ASSERT_EQ(bullets.size(), 3u);
    EXPECT_EQ(fired, 1);
    const float step = static_cast<float>(kStep);
    for (int i = 0; i < 3; ++i) {
        // Without a rig the "initial velocity" is the model's forward, carried over the launch delay.
        const float delay = 0.1f * static_cast<float>(i);
        const Vec3 expected(-0.2f + 0.2f * static_cast<float>(i), 1.5f, 1 + (step + delay));
        const Vec3 at = bullets[i]->GetTransform().Position();
        EXPECT_NEAR(at.x, expected.x, 1e-4f) << i;
        EXPECT_NEAR(at.y, expected.y, 1e-4f) << i;
        EXPECT_NEAR(at.z, expected.z, 1e-4f) << i;
        EXPECT_EQ(bullets[i]->interactableTags, std::vector<std::string>{"Enemy"});
    }
    // Delayed bullets wait hidden and still.
    auto visible = [](BulletController& b) { return b.GetComponent<engine::render::MeshRenderer>()->Enabled(); };
    EXPECT_TRUE(visible(*bullets[0]));
    EXPECT_FALSE(visible(*bullets[1]) || bullets[1]->Enabled());
    const float z2 = bullets[2]->GetTransform().Position().z;
    StepSeconds(0.11);
    EXPECT_TRUE(visible(*bullets[1]) && bullets[1]->Enabled());
    EXPECT_FALSE(visible(*bullets[2]));
    EXPECT_FLOAT_EQ(bullets[2]->GetTransform().Position().z, z2);
}

TEST_F(GunTest, UpgradesChangeTheGunAndItsLaterBullets) {
    Gun g = MakeGun(
        Vec3(0),
        [](GunController& gun) {
            gun.bulletParameters.damage = 10;
            gun.fireRate = 2;
        },
        false);
    engine::SceneObject& one = tw.Create("one barrel", g.object);
    engine::SceneObject& two = tw.Create("two barrels", g.object);
    g.gun->modelsPerBulletCount = {&one, &two};
    g.gun->UpdateActiveGunTransform();
    EXPECT_TRUE(one.ActiveSelf());
    EXPECT_FALSE(two.ActiveSelf());

    g.weapon->UpgradeWeapon(Upgrade(Vortanix::Consumables::Damage, 0.5f));
    EXPECT_FLOAT_EQ(g.gun->bulletParameters.damage, 15);
    g.weapon->UpgradeWeapon(Upgrade(Vortanix::Consumables::Damage, 0.5f));
    EXPECT_FLOAT_EQ(g.gun->bulletParameters.damage, 22.5f);
    g.weapon->UpgradeWeapon(Upgrade(Vortanix::Consumables::FireRate, 0.25f));
    EXPECT_FLOAT_EQ(g.gun->fireRate, 2.5f);
    g.weapon->UpgradeWeapon(Upgrade(Vortanix::Consumables::Bigger, 5));  // not a gun's upgrade

    g.weapon->UpgradeWeapon(Upgrade(Vortanix::Consumables::MultiShot));
    EXPECT_EQ(g.gun->multiBulletCount, 2);
    EXPECT_FALSE(one.ActiveSelf());
    EXPECT_TRUE(two.ActiveSelf());
    EXPECT_EQ(&g.gun->GetActiveGunTransform(), &two.GetTransform());
    EXPECT_EQ(tw.ErrorCount(), 0);
    g.weapon->UpgradeWeapon(Upgrade(Vortanix::Consumables::MultiShot));
    EXPECT_TRUE(tw.HasError("Multi shot upgrade is already applied"));
    EXPECT_EQ(g.gun->multiBulletCount, 2);

    g.gun->Fire();
    ASSERT_EQ(bullets.size(), 2u);
    EXPECT_FLOAT_EQ(bullets[0]->Parameters().damage, 22.5f);
    EXPECT_EQ(g.gun->GetStats(), "Gun gunDamage: 22.5\nFire Rate: 2.5\nMulti Count: 2\n");
}

TEST_F(GunTest, WaveFactorsScaleTheGunAndRoundBurstCountsHalfToEven) {
    struct Case {
        int shots;
        float factor;
        int expected;
    };
    for (Case c : {Case{3, 0.5f, 2}, Case{5, 0.5f, 2}, Case{3, 1.5f, 4}}) {
        Gun g = MakeGun(
            Vec3(0), [&](GunController& gun) { gun.burstFireCount = c.shots; }, false);
        Vortanix::WaveGunParameters wave;
        wave.burstFire = true;
        wave.burstFireCountFactor = c.factor;
        wave.fireRateFactor = 2;
        wave.fireDelayFactor = 0.5f;
        wave.burstDelayFactor = 3;
        wave.bulletFactors = {2, 0.5f, 1.5f, 3};
        g.gun->FactorData(wave);
        EXPECT_EQ(g.gun->burstFireCount, c.expected) << c.shots << " x " << c.factor;
        EXPECT_TRUE(g.gun->burstFire);
        EXPECT_FLOAT_EQ(g.gun->fireRate, 2);
        EXPECT_FLOAT_EQ(g.gun->fireDelay, 0.5f);
        EXPECT_FLOAT_EQ(g.gun->burstDelay, 3);
        const Vortanix::BulletParameters& p = g.gun->bulletParameters;
        EXPECT_FLOAT_EQ(p.speed, 40);
        EXPECT_FLOAT_EQ(p.lifeTimeDuration, 50);
        EXPECT_FLOAT_EQ(p.aimRange, 150);
        EXPECT_FLOAT_EQ(p.damage, 30);
    }
}

TEST_F(GunTest, HomingBulletsSpreadOverUnlockedTargets) {
    Gun g = MakeGun(
        Vec3(0), [](GunController& gun) { gun.bulletParameters.isDirigible = true; }, false);
    HealthController* a = MakeTarget("a", Vec3(0, 0, 50));
    HealthController* b = MakeTarget("b", Vec3(3, 0, 50));
    g.gun->ActiveTargets = {a, b};
    Step();
    g.gun->Fire();
    EXPECT_EQ(bullets.back()->Target(), a);
    EXPECT_TRUE(a->isLocked);
    g.gun->Fire();
    EXPECT_EQ(bullets.back()->Target(), b);
    g.gun->Fire();  // every target locked: the first
    EXPECT_EQ(bullets.back()->Target(), a);

    // A target that is gone is no target.
    tw.world.DestroyNow(a->Owner());
    EXPECT_EQ(g.gun->GetActiveTarget(), b);
    tw.world.DestroyNow(b->Owner());
    EXPECT_EQ(g.gun->GetActiveTarget(), nullptr);
}

TEST_F(GunTest, ABadGunSaysWhatIsWrongAndStaysSafe) {
    Gun g = MakeGun(
        Vec3(0),
        [](GunController& gun) {
            gun.fireRate = 0;
            gun.aimTags.clear();
            gun.bulletParameters.speed = -5;
        },
        /*withTurret=*/false, /*withWeapon=*/false);
    for (const char* line : {"GunController on \"gun\" has no WeaponController on its object (_weaponController)",
                             "GunController on \"gun\" has no TurretController on its object",
                             "GunController on \"gun\" has empty aimTags",
                             "GunController on \"gun\" has a non-positive fireRate (0); using 1",
                             "GunController on \"gun\" has a bad bulletParameters.speed (-5); using 20"})
        EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Warning, line)) << line;
    EXPECT_FLOAT_EQ(g.gun->bulletParameters.speed, 20);

    // A zero period would fire every step: the fallback of 1 s fires once a second.
    Step();
    g.gun->SetFireStatus(true);
    Step(60);
    EXPECT_EQ(bullets.size(), 1u);

    // A template without a bullet: one error naming the gun and the template, then no more tries.
    Gun crate = MakeGun(
        Vec3(0),
        [&](GunController& gun) {
            gun.bulletTemplate = kCrate;
            gun.fireRate = 50;
        },
        false);
    Step();
    crate.gun->SetFireStatus(true);
    Step(20);
    int errors = 0;
    for (const auto& line : tw.log->Lines())
        errors += line.text.find("GunController on \"gun\": bulletTemplate \"test/crate\" has no BulletController") !=
                  std::string::npos;
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(bulletsMade, 1);  // the one good gun's single bullet
    Step(5);
}

}  // namespace
}  // namespace weapons_test
