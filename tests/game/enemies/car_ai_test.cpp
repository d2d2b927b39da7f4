/*
 * Drives hostile cars through small arenas built in code and checks how CarAI plans, throttles,
 * brakes, dies, blows up and takes its wave data. The usual path is an Arena made with the
 * player's position, a car spawned with a callback that sets fields on its parts, some steps of
 * the world, and then readings from the kit, body, health and agent. Switching the kit off keeps a
 * car in place while the AI's throttle and brake orders can still be read from it. For pooled cars
 * the factory in PooledArena sets the base values that the wave factors multiply. The tests that
 * register spies must clear them before they end.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/layers.h"
#include "engine/physics/collision.h"
#include "engine/render/camera.h"
#include "game/enemies/base/out_of_play_remover.h"
#include "game/enemies/cars/car_horde_spawner.h"
#include "game/enemies/cars/car_report.h"
#include "game/vehicle/weapon_controller.h"
#include "game/weapons/area/explosion.h"
#include "game/weapons/guns/gun_controller.h"
#include "tests/game/enemies/cars_fixture.h"

using cartest::Arena;
using cartest::Car;
using engine::Vec3;

namespace {

/// Counts the physics steps in which something touches its object.
class ContactCounter : public engine::Component {
public:
    // Enter and stay raise the same count, so it measures how long something presses on the object
    // and not just how often it is hit.
    int steps = 0;
    void OnCollisionEnter(const engine::physics::Collision&) override { ++steps; }
    void OnCollisionStay(const engine::physics::Collision&) override { ++steps; }
};

float FlatDistance(Vec3 a, Vec3 b) { return engine::math::FlatLength(a - b); }

}  // namespace

// --- driving ---------------------------------------------------------------------------------------

TEST(CarAITest, PlansAroundAWallAndReachesTheTargetWithoutPushingIntoTheWall) {
    // The car starts at z = -20 with the target 40 units straight ahead. The wall is 26 wide and
    // centred on x = -7, so it runs from x = -20 to x = 6 and blocks the direct way.
    Arena a({0, 0, 20});
    // A wall across the straight line, open only beyond x = 6.
    engine::SceneObject& wall = a.Wall({-7, 0, 0}, {26, 2, 1});
    auto* counter = wall.AddComponent<ContactCounter>();
    Car c = a.Spawn({0, 0, -20}, {0, 0, 1}, [](Car& c) {
        c.ai->aimForPlayerPosition = true;
        c.ai->navmeshReachedDistance = 6;
    });
    // The -1 means not reached yet and keeps the loop going, for at most 900 frames or 15 seconds.
    // The largest x seen on the way shows which side of the wall the car took.
    float reachedAt = -1, widest = 0;
    for (int frame = 0; frame < 60 * 15 && reachedAt < 0; ++frame) {
        a.tw.Step();
        widest = std::max(widest, c.Position().x);
        // One unit more than the reached distance of 6 set above: the car may stop at about 6, so
        // a tighter limit could miss a car that arrived correctly.
        if (FlatDistance(c.Position(), a.player->GetTransform().Position()) < 7)
            reachedAt = a.tw.world.GetTime().GameTime();
    }
    EXPECT_GT(reachedAt, 0) << "the car never came near its target; it stands at " << c.Position().x << ", "
                            << c.Position().z;
    EXPECT_GT(widest, 6) << "round the open end of the wall";
    EXPECT_LT(counter->steps, 25) << "the car pressed against the wall for " << counter->steps << " physics steps";
}

/// Brakes exactly when the turn is at least the angle threshold and the speed above the speed threshold.
TEST(CarAITest, BrakesIntoSharpTurnsOnlyAboveTheSpeedThreshold) {
    struct Case {
        float angle, speed;
        bool brakes;
    };
    // One case for each side of both thresholds: the angle threshold must lie between 20 and 50
    // degrees and the speed threshold between 8 and 16. Only the case above both may brake.
    for (const Case& k : {Case{50, 16, true}, Case{50, 8, false}, Case{20, 16, false}, Case{20, 8, false}}) {
        const float rad = glm::radians(k.angle);
        // Puts the target 30 units away at the wanted angle from the car's forward z axis. For 50
        // degrees that is about x = 23, z = 19.3.
        Arena a({30 * std::sin(rad), 0, 30 * std::cos(rad)});
        Car c = a.Spawn({0, 0, 0}, {0, 0, 1}, [](Car& c) {
            c.ai->aimForPlayerPosition = true;
            c.kit->SetEnabled(false);  // it neither drives nor steers, so the angle stays as set
        });
        // The speed is set again before every step, since nothing drives the car to hold it. Four
        // steps at 16 units per second move it only about 1.1 units, which changes a 50 degree
        // turn by less than 2 degrees.
        for (int i = 0; i < 4; ++i) {
            c.body->SetVelocity({0, 0, k.speed});
            a.tw.Step();
        }
        EXPECT_EQ(c.kit->IsBreaking(), k.brakes) << "turn " << k.angle << " deg at " << k.speed << " wu/s";
        // The throttle stays full in all four cases: braking for a turn works beside it and does
        // not replace it.
        EXPECT_FLOAT_EQ(c.kit->CurrentAcceleration, 1);
    }
}

TEST(CarAITest, StopsInsideTheReachedDistanceAndOnlyThere) {
    struct Case {
        float reached, distance;
        bool stops;
    };
    // A target at 5 is inside a reached distance of 6 and one at 12 is outside. With a reached
    // distance of 0 the car keeps driving even at 5 units.
    for (const Case& k : {Case{6, 5, true}, Case{6, 12, false}, Case{0, 5, false}}) {
        Arena a({0, 0, k.distance});
        Car c = a.Spawn({0, 0, 0}, {0, 0, 1}, [&](Car& c) {
            c.ai->aimForPlayerPosition = true;
            c.ai->navmeshReachedDistance = k.reached;
            c.kit->SetEnabled(false);
        });
        a.tw.Step(4);
        // Stopping means no throttle and the brake on together; either of them alone does not
        // count as a stop.
        EXPECT_EQ(c.kit->CurrentAcceleration == 0 && c.kit->IsBreaking(), k.stops)
            << "reached distance " << k.reached << ", target " << k.distance << " ahead";
        // The agent must still have its path, so a car standing still for want of a path cannot
        // pass as one that arrived.
        EXPECT_TRUE(c.agent->HasPath());
    }
}

// Held where it stands (its kit off, so it cannot move), the car drives on until it has been pressed
// for backOffAfterSeconds, backs off for backOffSeconds and comes on again; with 0 it never backs off.
TEST(CarAITest, ACarPressedInPlaceBacksOffForAMomentAndComesOnAgain) {
    for (float after : {1.f, 0.f}) {
        Arena a({0, 0, 30});
        Car c = a.Spawn({0, 0, 0}, {0, 0, 1}, [&](Car& c) {
            c.ai->aimForPlayerPosition = true;
            c.ai->backOffAfterSeconds = after;
            c.ai->backOffSeconds = 0.5f;
            c.ai->pressedSpeed = 1;
            c.kit->SetEnabled(false);
        });
        std::vector<float> throttle;  // one reading every 0.1 s for 2 s
        // Reading i is taken (i + 1) * 0.1 seconds after the spawn. The window of 2 seconds is too
        // short for a second back-off, which would need another full second of pressing, so every
        // -1 belongs to the same one.
        for (int i = 0; i < 20; ++i) {
            a.tw.Step(6);
            throttle.push_back(c.kit->CurrentAcceleration);
        }
        const auto backing = static_cast<int>(std::count(throttle.begin(), throttle.end(), -1.f));
        if (after == 0) {
            EXPECT_EQ(backing, 0) << "it never backs off";
            continue;
        }
        // It settles on its wheels first, so the pressing starts a moment after the spawn.
        const auto first = std::find(throttle.begin(), throttle.end(), -1.f) - throttle.begin();
        // Index 10 is the reading at 1.1 seconds, index 15 the one at 1.6. The gap leaves up to
        // about half a second for settling before the pressing is timed.
        EXPECT_GE(first, 10) << "it drives on for a second first";
        EXPECT_LE(first, 15);
        EXPECT_NEAR(backing, 5, 1) << "backs off for about half a second";
        // The sum is the index of the first reading after the back-off, so it must lie inside the
        // 20 readings before the next line uses it.
        ASSERT_LT(first + backing, 20);
        EXPECT_FLOAT_EQ(throttle[first + backing], 1) << "and drives on again";
    }
}

TEST(CarAITest, DrivesInStraightAtFullThrottleAsADummyThenTakesOverItsAgent) {
    Arena a({0, 0, 30});
    Car c = a.Spawn({-10, 0, -20});
    // The player is at x = 0 and the car at x = -10, so any steering toward a target would show as
    // a change in x. As a dummy it must keep its line with the agent off.
    c.enemy->MoveDummy(true);
    EXPECT_FALSE(c.agent->Enabled());
    a.tw.StepSeconds(1.5);
    EXPECT_FLOAT_EQ(c.kit->CurrentAcceleration, 1);
    EXPECT_FALSE(c.kit->IsBreaking());
    EXPECT_GT(c.Position().z, -17) << "it rolled forward";
    EXPECT_NEAR(c.Position().x, -10, 0.3f) << "and straight, not toward its slot";
    EXPECT_EQ(c.root->Layer(), cartest::kOutsider);
    c.enemy->MoveDummy(false);
    EXPECT_TRUE(c.agent->Enabled());
    EXPECT_EQ(c.root->Layer(), cartest::kEnemyLayer);
    a.tw.StepSeconds(0.5);
    ASSERT_TRUE(c.ai->HasTarget());
    // Compares directions and not positions: the next planned point may be much nearer than the
    // slot, but must lie within 20 degrees of the way to it.
    EXPECT_LT(engine::math::Angle(c.ai->PlannedPosition() - c.Position(), *c.ai->TargetPosition() - c.Position()), 20.f)
        << "the plan heads for the slot now";
}

TEST(CarAITest, FacesItsTargetWhileOffScreenWhenAsked) {
    Arena a({0, 0, 0});
    {
        engine::World::CreationBatch batch(a.tw.world);
        auto& cam = a.tw.Create("Camera");
        cam.SetTag("MainCamera");
        cam.GetTransform().SetPositionAndRotation({0, 30, 0}, engine::math::FromEuler({90, 0, 0}));
        cam.AddComponent<engine::render::Camera>();
    }
    // Both cars start facing along x, away from where their targets lie. The near one is under the
    // camera; the far one, 150 units off, is out of view and has to turn.
    Car near = a.Spawn({5, 0, 0}, {1, 0, 0}, [](Car& c) { c.ai->rotateToTargetWhenOffscreen = true; });
    Car far = a.Spawn({0, 0, -150}, {1, 0, 0}, [](Car& c) { c.ai->rotateToTargetWhenOffscreen = true; });
    a.tw.Step(3);
    EXPECT_FALSE(near.ai->IsOffscreen());
    EXPECT_TRUE(far.ai->IsOffscreen());
    // Height is dropped from both directions, so that a car tilted on its wheels or a target at
    // another height does not add to the angle.
    const Vec3 toTarget = *far.ai->TargetPosition() - far.Position();
    EXPECT_LT(
        engine::math::Angle(engine::Vec3(far.root->GetTransform().Forward().x, 0, far.root->GetTransform().Forward().z),
                            Vec3(toTarget.x, 0, toTarget.z)),
        5.f);
}

// --- death -----------------------------------------------------------------------------------------

TEST(CarAITest, ADeadCarBrakesTurnsGhostSinksAndIsRemoved) {
    Arena a({0, 0, 20});
    Car c = a.Spawn({0, 0, -10}, {0, 0, 1}, [](Car& c) { c.rig->becomeGhostAfterDieDelay = 0.2f; });
    a.tw.StepSeconds(0.5);
    c.health->Kill();
    // No step runs between the kill and these checks, so the AI, throttle, brake and agent must
    // change within the kill itself.
    EXPECT_FALSE(c.ai->Enabled());
    EXPECT_FLOAT_EQ(c.kit->CurrentAcceleration, 0);
    EXPECT_TRUE(c.kit->IsBreaking());
    EXPECT_FALSE(c.agent->Enabled());
    a.tw.StepSeconds(0.3);
    EXPECT_EQ(c.root->Layer(), cartest::kCarGhost);
    // The reference turns empty when the object is destroyed, which ends the loop below. The
    // height is read before each step because the car may be gone after it.
    engine::Ref<engine::SceneObject> body(c.root);
    float lastHeight = 0;
    int frames = 0;
    for (; body && frames < 180; ++frames) {
        lastHeight = c.Position().y;
        a.tw.Step();
    }
    EXPECT_FALSE(body) << "removed";
    EXPECT_NEAR(lastHeight, -3, 0.1f) << "after sinking to -3";
    // Of the 1.5 seconds the whole death takes, 0.3 have passed already, so about 72 frames are
    // expected against a limit of 102.
    EXPECT_LT(frames, 60 * 1.7) << "half a second dead, then a one-second sink";
}

// --- suicide cars ----------------------------------------------------------------------------------

TEST(CarAITest, ASuicideCarBlowsUpOnceOnThePlayerAndNotOnAWall) {
    Arena a({0, 0, 8});
    // The wall is 8 long in z around z = 8, so its near face is at z = 4. Its car therefore meets
    // it before the other one, started level with it, reaches the player at z = 8.
    a.Wall({12, 0, 8}, {2, 2, 8});
    auto suicide = [](Car& c) {
        c.ai->suicideBomb = true;
        c.ai->suicideExplosion = engine::TemplateRef{"templates/blast.json"};
    };
    Car intoWall = a.Spawn({12, 0, 0}, {0, 0, 1}, suicide);
    Car intoPlayer = a.Spawn({0, 0, 0}, {0, 0, 1}, suicide);
    Car bystander = a.Spawn({-3.5f, 0, 6}, {0, 0, 1});
    intoWall.enemy->MoveDummy(true);
    intoPlayer.enemy->MoveDummy(true);
    bystander.kit->SetEnabled(false);
    for (int i = 0; i < 180 && !intoPlayer.enemy->IsDead(); ++i) a.tw.Step();
    ASSERT_TRUE(intoPlayer.enemy->IsDead()) << "it never reached the player";
    EXPECT_EQ(a.tw.world.FindAll<Explosion>().size(), 1u);
    a.tw.StepSeconds(0.3);  // the wreck still touches the player
    EXPECT_EQ(Vortanix::CarReport::Of(a.tw.world).Suicides(), 1) << "one blast only";
    EXPECT_TRUE(intoPlayer.enemy->IsDead());
    EXPECT_FALSE(intoWall.enemy->IsDead()) << "a wall is not the player";
    // One blast takes 25 of 100, so a second would leave 50. The car at the wall, 12 units to the
    // side, keeps its full health.
    EXPECT_FLOAT_EQ(a.playerHealth->health, 75) << "the blast's damage";
    EXPECT_FLOAT_EQ(bystander.health->health, 75) << "what stands in the blast is hurt too";
    EXPECT_FLOAT_EQ(intoWall.health->health, 100);
}

// --- wave data -------------------------------------------------------------------------------------

namespace {

/// A pool whose factory builds hostile cars in code, with a rifle on the roof for "templates/shooter".
struct PooledArena : Arena {
    PooledArena() : Arena({0, 0, 20}) {
        // Whatever the path, the pool gets the same armed car; only the no_kit path then loses its
        // kit. The rifle's rate of 2, burst of 3 and damage of 10 are the template values that the
        // wave factors multiply.
        Pool().SetFactory([this](engine::World& w, const engine::TemplateRef& t, Vec3 at, engine::Quat r,
                                 engine::Transform*) -> engine::SceneObject* {
            engine::World::CreationBatch batch(w);
            auto& o = w.CreateObject("Shooter");
            o.GetTransform().SetPositionAndRotation(at, r);
            Car c = cartest::BuildCar(o);
            if (t.path == "templates/no_kit.json") w.DestroyNow(*c.kit);
            auto& rifle = w.CreateObject("Rifle", &o.GetTransform());
            rifle.GetTransform().SetLocalPosition({0, 1.6f, 0});
            rifle.AddComponent<WeaponController>()->weaponType = Vortanix::WeaponType::Rifle;
            auto* gun = rifle.AddComponent<Vortanix::GunController>();
            gun->fireRate = 2;
            gun->burstFireCount = 3;
            gun->bulletParameters.damage = 10;
            gun->aimTags = {"Player"};
            return &o;
        });
    }
};

// Drag is taken as it stands, while the factors multiply: health 100 * 3 = 300, fire rate 2 * 2 =
// 4, damage 10 * 1.5 = 15, burst 3 * 1 = 3. The rocket entry matches no weapon on the car, to
// provoke the warning about guns[1].
Vortanix::EnemyCarData ShooterData() {
    Vortanix::EnemyCarData data;
    data.templ = engine::TemplateRef{"templates/shooter.json"};
    data.healthFactor = 3;
    data.moneyFactor = 2;
    data.drag = 0.7f;
    Vortanix::WaveGunParameters rifle;
    rifle.weaponType = Vortanix::WeaponType::Rifle;
    rifle.fireRateFactor = 2;
    rifle.burstFireCountFactor = 1;
    rifle.bulletFactors.damageFactor = 1.5f;
    Vortanix::WaveGunParameters rockets;
    rockets.weaponType = Vortanix::WeaponType::RocketLauncher;
    data.guns = {rifle, rockets};
    return data;
}

}  // namespace

TEST(CarAITest, WaveDataScalesHealthDragAndGunsOfEveryLifeFromTheTemplate) {
    PooledArena a;
    const Vortanix::EnemyCarData data = ShooterData();
    engine::SceneObject* o = a.Pool().Spawn(data.templ, {0, 0, -10}, engine::Quat(1, 0, 0, 0));
    ASSERT_NE(o, nullptr);
    auto* ai = o->GetComponent<Vortanix::CarAI>();
    auto* health = o->GetComponent<Vortanix::HealthController>();
    auto* enemy = o->GetComponent<Vortanix::Enemy>();
    auto* body = o->GetComponent<engine::physics::Rigidbody>();
    auto* gun = o->GetComponentInChildren<Vortanix::GunController>(true);
    auto* weapon = o->GetComponentInChildren<WeaponController>(true);
    // The pointers taken above serve both lives, because the spawn at the end of each pass must
    // return the same object.
    for (int life = 0; life < 2; ++life) {
        SCOPED_TRACE(life == 0 ? "first life" : "reused from the pool");
        ai->SetData(data);
        enemy->MoveDummy(true);
        EXPECT_FLOAT_EQ(health->health, 300);
        EXPECT_FLOAT_EQ(body->drag, 0.7f);
        EXPECT_FLOAT_EQ(enemy->enemyMoneyFactor, 2);
        EXPECT_FALSE(weapon->Owner().ActiveSelf()) << "the dummy pause switches the template's weapons off";
        a.tw.Step();
        EXPECT_FLOAT_EQ(gun->fireRate, 4);
        EXPECT_FLOAT_EQ(gun->bulletParameters.damage, 15);
        EXPECT_EQ(gun->burstFireCount, 3);
        EXPECT_TRUE(weapon->IsWorking() && weapon->Owner().ActiveSelf())
            << "the data's gun is live during the drive-in";
        health->Kill();
        // Long enough for the half second dead and the one-second sink, after which a pooled car
        // is switched off and not destroyed.
        a.tw.StepSeconds(1.7);
        ASSERT_FALSE(o->ActiveSelf()) << "back in the pool";
        a.tw.Step();
        ASSERT_EQ(a.Pool().Spawn(data.templ, {0, 0, -10}, engine::Quat(1, 0, 0, 0)), o);
        // Checked before the data is set again. If the scaled rate of 4 were kept, the next life
        // would multiply it once more and fire at 8.
        EXPECT_FLOAT_EQ(gun->fireRate, 2) << "a reused car starts with the template's own rate";
    }
    EXPECT_TRUE(
        a.tw.HasWarning("CarAI on \"Shooter\": guns[1].weaponType: the car carries no RocketLauncher (type 1); that "
                        "override is skipped"));
}

// --- bad input -------------------------------------------------------------------------------------

TEST(CarAITest, ACarWithoutItsKitIsNamedAndStaysHarmless) {
    PooledArena a;
    engine::SceneObject* o =
        a.Pool().Spawn(engine::TemplateRef{"templates/no_kit.json"}, {0, 0, -10}, engine::Quat(1, 0, 0, 0));
    ASSERT_NE(o, nullptr);
    auto* ai = o->GetComponent<Vortanix::CarAI>();
    EXPECT_TRUE(ai->IsBroken());
    EXPECT_TRUE(a.tw.HasError(
        "CarAI on \"Shooter\": /components: the car has no VehicleController; it stays still and harmless"));
    // Data and the drive-in order still arrive at a broken car and must do nothing harmful: it
    // stays within half a unit, and its rifle, which aims at the player, takes no health.
    ai->SetData(ShooterData());
    o->GetComponent<Vortanix::Enemy>()->MoveDummy(true);
    a.tw.StepSeconds(1);
    EXPECT_LT(FlatDistance(o->GetTransform().Position(), {0, 0, -10}), 0.5f);
    EXPECT_FLOAT_EQ(a.playerHealth->health, 100);
}

TEST(CarAITest, TheHordeLeavesOutABrokenKindNamingItsTemplateAndSendsTheOthers) {
    Arena a({0, 0, 0});
    Vortanix::CarHordeSpawner* spawner = nullptr;
    {
        engine::World::CreationBatch batch(a.tw.world);
        spawner = a.tw.CreateWith<Vortanix::CarHordeSpawner>("CarHorde");
        Vortanix::CarHordeGroup good, bad;
        good.car.templ = engine::TemplateRef{"templates/cruiser.json"};
        good.alive = 2;
        bad.car.templ = engine::TemplateRef{"templates/no_kit.json"};
        bad.alive = 2;
        // The broken kind comes first, so the test also shows that it does not hold up the kind
        // after it. AliveCount takes the index in this list.
        spawner->groups = {bad, good};
        spawner->spawnHalfExtents = {25, 25};
        spawner->firstSpawnDelay = 0;
        spawner->spawnInterval = 0.1f;
        spawner->spawnClearance = 2;
    }
    a.tw.StepSeconds(1);
    EXPECT_TRUE(a.tw.HasError(
        "templates/no_kit.json: /components: a hostile car needs VehicleController; this kind is not spawned"));
    EXPECT_EQ(spawner->AliveCount(0), 0);
    EXPECT_EQ(spawner->AliveCount(1), 2);
    for (auto* ai : a.tw.world.FindAll<Vortanix::CarAI>()) EXPECT_TRUE(ai->movingDummy) << "driving in";
}

TEST(CarAITest, ACarOffTheNavigationMeshIsNamedAndTakenOutOfPlayWhenItStraysOff) {
    Arena a({0, 0, 20});
    {
        engine::World::CreationBatch batch(a.tw.world);
        auto& island = a.tw.Create("Island");  // a floor that is not navigation-static
        // The floor is 1 thick and centred at -0.5, so its top is at height 0 and the car has
        // ground to stand on but no mesh under it.
        island.GetTransform().SetPosition({0, -0.5f, 200});
        island.AddComponent<engine::physics::BoxCollider>()->size = {20, 1, 20};
        island.AddComponent<engine::physics::Rigidbody>()->isKinematic = true;
    }
    Car c = a.Spawn({0, 0, 200}, {0, 0, 1}, [](Car& c) {
        c.ai->aimForPlayerPosition = true;
        c.root->AddComponent<Vortanix::OutOfPlayRemover>();
    });
    cartest::WaveSpy wave;
    Vortanix::IWaveSpawner::Register(&wave);
    engine::Ref<engine::SceneObject> car(c.root);
    a.tw.StepSeconds(0.5);
    EXPECT_TRUE(
        a.tw.log->HasContaining(engine::LogLevel::Warning, "NavAgent on \"HostileCar\" is off the navigation mesh"));
    EXPECT_FALSE(car) << "200 units out is beyond the play area";
    EXPECT_EQ(wave.died, 1);
    EXPECT_TRUE(a.tw.log->HasContaining(engine::LogLevel::Info, "left the play area; removed without reward"));
    // The spy is a local declared after the arena, so it is destroyed first and must not stay
    // registered. The checks above use EXPECT, which lets a failing test still get here.
    Vortanix::IWaveSpawner::Register(nullptr);
}

TEST(CarAITest, AUnitStuckOutsideTheArenaIsCountedAndRemovedWithoutReward) {
    Arena a({0, 0, 20});
    a.Wall({0, 0, 4}, {10, 2, 1});  // in the way of the drive-in
    Car stuck = a.Spawn({0, 0, 0}, {0, 0, 1},
                        [](Car& c) { c.root->AddComponent<Vortanix::OutOfPlayRemover>()->maxOutsideTime = 2; });
    Car inside = a.Spawn({-15, 0, 0}, {0, 0, 1},
                         [](Car& c) { c.root->AddComponent<Vortanix::OutOfPlayRemover>()->maxOutsideTime = 2; });
    cartest::WaveSpy wave;
    cartest::CollectableSpy drops;
    Vortanix::IWaveSpawner::Register(&wave);
    Vortanix::ICollectableSpawner::Register(&drops);
    engine::Ref<engine::SceneObject> stuckRef(stuck.root), insideRef(inside.root);
    stuck.enemy->MoveDummy(true);
    // The limit is 2 seconds: at 1.5 the blocked car must still be there, and one second later, at
    // 2.5, it must be gone. The car inside has the same limit but is not driving in.
    a.tw.StepSeconds(1.5);
    EXPECT_TRUE(stuckRef) << "a walk-in may take its time";
    a.tw.StepSeconds(1);
    EXPECT_FALSE(stuckRef);
    EXPECT_TRUE(insideRef) << "a unit in the arena stays";
    EXPECT_EQ(wave.died, 1);
    // The removal is reported to the wave as a death as well, so the unit leaves the wave's count,
    // yet no drop is spawned for it.
    EXPECT_EQ(wave.removed, 1);
    EXPECT_EQ(drops.drops, 0);
    EXPECT_TRUE(
        a.tw.log->HasContaining(engine::LogLevel::Info, "stayed outside the arena too long; removed without reward"));
    Vortanix::IWaveSpawner::Register(nullptr);
    Vortanix::ICollectableSpawner::Register(nullptr);
}
