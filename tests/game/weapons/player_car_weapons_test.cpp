// The shipped player's car and bullet templates: the Rifle and the RocketLauncher are guns with turrets,
// the car marks its bullets, and what wave factors and upgrades change stays on one car.
#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/instantiate.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "game/weapons/guns/bullet_controller.h"
#include "game/weapons/guns/gun_controller.h"
#include "game/weapons/guns/gun_on_fire_particle_trigger.h"
#include "game/weapons/guns/turret_controller.h"
#include "tests/game/weapons/weapons_fixture.h"
#include "tests/support/test_world.h"

namespace weapons_test {
namespace {

const engine::TemplateRef kCar{"templates/player_car.json"};

class PlayerCarWeapons : public ::testing::Test {
protected:
    SceneObject& MakeCar(Vec3 at) {
        SceneObject* car = engine::Instantiate(tw.world, kCar, at, Quat(1, 0, 0, 0));
        EXPECT_NE(car, nullptr);
        return *car;
    }
    static GunController* GunOf(SceneObject& car, Vortanix::WeaponType type) {
        return car.GetComponent<RCarController>()->WeaponControllers.at(type)->GetComponent<GunController>();
    }
    vxtest::TestWorld tw;
};

TEST_F(PlayerCarWeapons, RifleAndRocketLauncherAreGunsWithTurretsAndWorkingBullets) {
    SceneObject& car = MakeCar(Vec3(0));
    for (auto type : {Vortanix::WeaponType::Rifle, Vortanix::WeaponType::RocketLauncher}) {
        SCOPED_TRACE(type);
        GunController* gun = GunOf(car, type);
        ASSERT_NE(gun, nullptr);
        EXPECT_NE(gun->GetComponent<TurretController>(), nullptr);
        EXPECT_EQ(gun->aimTags, std::vector<std::string>{"Enemy"});
        // The bullet template makes a bullet.
        SceneObject* bullet = engine::Instantiate(tw.world, gun->bulletTemplate, Vec3(0, -50, 0), Quat(1, 0, 0, 0));
        ASSERT_NE(bullet, nullptr);
        ASSERT_NE(bullet->GetComponent<BulletController>(), nullptr);
        EXPECT_TRUE(bullet->GetComponent<BulletController>()->isPlayerBullet);
        EXPECT_FALSE(bullet->GetComponent<BulletController>()->hitParticle.Empty());
        tw.world.DestroyNow(*bullet);
    }
    EXPECT_TRUE(GunOf(car, Vortanix::WeaponType::RocketLauncher)->bulletParameters.isDirigible);
    EXPECT_FALSE(car.GetComponentsInChildren<Vortanix::GunOnFireParticleTrigger>(true).empty());
    SceneObject* enemyBullet = engine::Instantiate(tw.world, engine::TemplateRef{"templates/bullets/enemy_bullet.json"},
                                                   Vec3(0, -50, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(enemyBullet, nullptr);
    EXPECT_EQ(enemyBullet->Tag(), "Bullet");
    // Units and enemy bullets know the car by this tag on whatever collider they touch.
    for (auto* collider : car.GetComponentsInChildren<engine::physics::Collider>(true))
        EXPECT_EQ(collider->Owner().Tag(), "Player") << collider->Owner().Name();
    EXPECT_EQ(tw.ErrorCount(), 0);
}

TEST_F(PlayerCarWeapons, TheCarMarksItsOwnBulletsForShields) {
    SceneObject& car = MakeCar(Vec3(0));
    tw.Step();
    car.GetComponent<RCarController>()->ActivateWeapon(Vortanix::WeaponType::Rifle, true);
    GunController* rifle = GunOf(car, Vortanix::WeaponType::Rifle);
    engine::Ref<BulletController> fired;
    rifle->OnBulletSpawned.Connect([&](BulletController& b) { fired.Reset(&b); });
    rifle->Fire();
    ASSERT_TRUE(fired);
    EXPECT_TRUE(fired->shieldIgnore);

    // A gun that is not on the player's car leaves its bullets alone.
    GunController* loose = nullptr;
    {
        engine::World::CreationBatch batch(tw.world);
        auto& o = tw.Create("enemy gun");
        o.AddComponent<WeaponController>();
        loose = o.AddComponent<GunController>();
        loose->aimTags = {"Player"};
        loose->bulletTemplate.path = "templates/bullets/enemy_bullet.json";
        o.AddComponent<TurretController>();
    }
    loose->OnBulletSpawned.Connect([&](BulletController& b) { fired.Reset(&b); });
    loose->Fire();
    EXPECT_FALSE(fired->shieldIgnore);
}

TEST_F(PlayerCarWeapons, FactorsAndUpgradesChangeOneCarNeverTheTemplate) {
    SceneObject& first = MakeCar(Vec3(0));
    GunController* rifle = GunOf(first, Vortanix::WeaponType::Rifle);
    const Vortanix::BulletParameters shipped = rifle->bulletParameters;
    const float shippedRate = rifle->fireRate;
    Vortanix::WaveGunParameters wave;
    wave.fireRateFactor = 2;
    wave.burstFireCountFactor = 1;
    wave.bulletFactors.damageFactor = 3;
    wave.bulletFactors.aimRangeFactor = 2;
    rifle->FactorData(wave);
    Vortanix::Consumables::WeaponUpgrade damage;
    damage.weaponUpgradeType = Vortanix::Consumables::Damage;
    damage.value = 0.5f;
    rifle->ApplyUpgrade(damage);
    EXPECT_FLOAT_EQ(rifle->bulletParameters.damage, shipped.damage * 4.5f);

    SceneObject& second = MakeCar(Vec3(20, 0, 0));
    GunController* fresh = GunOf(second, Vortanix::WeaponType::Rifle);
    EXPECT_FLOAT_EQ(fresh->bulletParameters.damage, shipped.damage);
    EXPECT_FLOAT_EQ(fresh->bulletParameters.aimRange, shipped.aimRange);
    EXPECT_FLOAT_EQ(fresh->fireRate, shippedRate);
}

}  // namespace
}  // namespace weapons_test
