/*
 * Runs small physics scenes that check how ramming, damaging volumes and explosions take health
 * and push bodies. Boxes supplies the world and its targets: Target returns the health to watch,
 * Rammer builds the striking body, and Ram, which needs Rammer called first, drives it. Blast sets
 * up an explosion in such a world. The expected numbers depend on one physics step per frame and
 * on targets that start with 100 health.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/enemies/cars/car_collider_damager.h"
#include "game/enemies/cars/car_trigger_damager.h"
#include "game/enemies/health/health_controller.h"
#include "game/enemies/people/human_ai.h"
#include "game/vehicle/rcar_controller.h"
#include "game/weapons/area/explosion.h"
#include "tests/support/test_world.h"

using engine::SceneObject;
using engine::Vec3;
using Vortanix::CarColliderDamager;
using Vortanix::CarTriggerDamager;
using Vortanix::HealthController;

namespace {

constexpr double kStep = 0.02;  // one physics step per frame

/// Floating boxes without gravity: targets with health, and a heavy rammer carrying a collider damager.
struct Boxes {
    Boxes() { tw.world.GetTime().SetFixedDeltaTime(static_cast<float>(kStep)); }

    /// A unit box with health at `at`: kinematic, or dynamic without gravity.
    HealthController* Target(const std::string& tag, Vec3 at, bool dynamic = false,
                             const std::function<void(SceneObject&)>& extra = {}) {
        // The batch stays open until the return, so tag, body, collider and health are all set up
        // before it closes. The extra callback runs last inside it and can therefore fetch or
        // resize components added above.
        engine::World::CreationBatch batch(tw.world);
        SceneObject& o = tw.Create("Target");
        o.SetTag(tag);
        o.GetTransform().SetPosition(at);
        auto* body = o.AddComponent<engine::physics::Rigidbody>();
        body->isKinematic = !dynamic;
        body->useGravity = false;
        o.AddComponent<engine::physics::BoxCollider>();
        auto* health = o.AddComponent<HealthController>();
        health->health = 100;
        if (extra) extra(o);
        return health;
    }

    // Records the body in rammerBody for Ram, so a second call would redirect Ram to the newer
    // box. The speed and damage ranges stay at the component's defaults, which the speed table
    // below relies on.
    CarColliderDamager* Rammer(Vec3 at) {
        engine::World::CreationBatch batch(tw.world);
        SceneObject& o = tw.Create("Rammer");
        o.GetTransform().SetPosition(at);
        rammerBody = o.AddComponent<engine::physics::Rigidbody>();
        rammerBody->mass = 1000;
        rammerBody->useGravity = false;
        o.AddComponent<engine::physics::BoxCollider>();
        auto* d = o.AddComponent<CarColliderDamager>();
        d->tagsToDamage = {"Player", "Enemy"};
        return d;
    }

    /// Drives the rammer along +z at `speed` for `seconds`.
    void Ram(float speed, double seconds) {
        // Adding 0.5 rounds to the nearest whole step, so a quotient landing just under a whole
        // number loses none: 0.06 s gives 3 steps and 1.1 s gives 55.
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5); ++i) {
            // Set again before each step because contact with a target would otherwise slow the
            // rammer and change the impact speed.
            rammerBody->SetVelocity({0, 0, speed});
            tw.Step(1, kStep);
        }
    }

    vxtest::TestWorld tw;
    engine::physics::Rigidbody* rammerBody = nullptr;
};

Vortanix::HumanAI* MakePerson(SceneObject& o) { return o.AddComponent<Vortanix::HumanAI>(); }

}  // namespace

// --- ramming ---------------------------------------------------------------------------------------

TEST(CarColliderDamagerTest, ImpactDamageFollowsTheSpeedRangeClampedAtItsEnds) {
    struct Case {
        float speed, damage;
    };
    // 15 lies half way along the range and gives 15, 30 is held at the top value of 20, and 8 is
    // below the lower end and gives nothing rather than the minimum of 10.
    for (const Case& k : {Case{10, 10}, Case{15, 15}, Case{30, 20}, Case{8, 0}}) {
        Boxes b;
        // The facing sides start 0.2 apart. Even at 8 the rammer covers 0.16 per step and touches
        // within the five steps, so zero damage there comes from the speed and not from a miss.
        HealthController* target = b.Target("Player", {0, 0, 1.2f});
        CarColliderDamager* d = b.Rammer({0, 0, 0});
        int hits = 0;
        d->onHit.AddListener([&] { ++hits; });
        b.Ram(k.speed, 0.1);
        EXPECT_FLOAT_EQ(100 - target->health, k.damage) << "at " << k.speed << " wu/s";
        EXPECT_EQ(hits, k.damage > 0 ? 1 : 0) << "at " << k.speed << " wu/s";
    }
}

TEST(CarColliderDamagerTest, StayingInContactHurtsOncePerCooldownForEachObject) {
    Boxes b;
    // The targets span x from -0.8 to 0.2 and from 0.3 to 1.3, so the rammer, from -0.5 to 0.5,
    // presses on both without their touching each other.
    HealthController* first = b.Target("Player", {-0.3f, 0, 1.2f});
    HealthController* second = b.Target("Enemy", {0.8f, 0, 1.2f});
    b.Rammer({0, 0, 0});
    b.Ram(15, 1.1);  // pressing on both for 1.1 s: hits at 0, 0.5 and 1.0 s
    EXPECT_FLOAT_EQ(first->health, 100 - 3 * 15);
    EXPECT_FLOAT_EQ(second->health, 100 - 3 * 15) << "each struck object has its own cooldown";
}

TEST(CarColliderDamagerTest, APersonIsHitByTheCarsOwnSpeedNotTheClosingSpeed) {
    // Both runs close at 20 and differ only in the HumanAI. The crate takes the full 20, while the
    // person takes nothing because the car's own speed is 0.
    for (bool person : {true, false}) {
        Boxes b;
        HealthController* target = b.Target("Enemy", {0, 0, 3}, true, [&](SceneObject& o) {
            if (person) MakePerson(o);
        });
        auto* body = target->GetComponent<engine::physics::Rigidbody>();
        b.Rammer({0, 0, 0});
        // The gap of 2 closes at 0.4 per step, so contact comes about half way through. The whole
        // run lasts 0.2 s, less than the 0.5 s cooldown, which leaves room for one hit only.
        for (int i = 0; i < 10; ++i) {
            b.rammerBody->SetVelocity({0, 0, 0});
            body->SetVelocity({0, 0, -20});  // the target runs into a car standing still
            b.tw.Step(1, kStep);
        }
        EXPECT_FLOAT_EQ(target->health, person ? 100 : 80) << (person ? "a person" : "a crate with health");
    }
}

TEST(CarColliderDamagerTest, EqualRangeEndsMakeAStepInsteadOfDividingByZero) {
    // No world or owner is needed here, as the damage is worked out from the two ranges alone.
    CarColliderDamager d;
    d.damageSpeedRange = {10, 10};
    d.damageRange = {5, 25};
    // At or above the shared end the ratio is 1, giving the upper damage of 25; below it there is
    // no damage. Plain interpolation at 10 would be 0 divided by 0.
    EXPECT_FLOAT_EQ(d.DamageAt(12), 25);
    EXPECT_FLOAT_EQ(d.DamageAt(10), 25);
    EXPECT_FLOAT_EQ(d.DamageAt(9), 0);
    EXPECT_FLOAT_EQ(CarColliderDamager::RangeRatio(3, {3, 3}), 1);
    EXPECT_FLOAT_EQ(CarColliderDamager::RangeRatio(15, {10, 20}), 0.5f);
}

TEST(CarColliderDamagerTest, PushesWhatItHitsAwayAndLevelWhenAsked) {
    Boxes b;
    HealthController* target = b.Target("Enemy", {0, 0, 1.2f}, true);
    auto* body = target->GetComponent<engine::physics::Rigidbody>();
    // Raised by 0.3, so the line from the rammer to the target slopes downward. A push of 6 along
    // that line would give a vertical speed well beyond the 0.5 allowed below.
    CarColliderDamager* d = b.Rammer({0, 0.3f, 0});
    d->forceRange = {4, 8};
    d->supressYForce = true;
    b.Ram(15, 0.06);
    EXPECT_GT(body->Velocity().z, 6) << "a push of 6 (half way) plus the impact itself";
    EXPECT_NEAR(body->Velocity().y, 0, 0.5f);
}

// --- damaging volumes ------------------------------------------------------------------------------

TEST(CarTriggerDamagerTest, EachHealthIsHurtOncePerCooldownAndPushedAway) {
    Boxes b;
    CarTriggerDamager* blade = nullptr;
    engine::render::ParticleSystem* sparks = nullptr;
    {
        engine::World::CreationBatch batch(b.tw.world);
        SceneObject& car = b.tw.Create("Car");
        car.AddComponent<engine::physics::Rigidbody>()->isKinematic = true;
        SceneObject& volume = b.tw.Create("Blade", &car);
        auto* box = volume.AddComponent<engine::physics::BoxCollider>();
        // Reaches from -3 to 3 along x, so it holds all three targets, which stand at -2, 0 and 2.
        box->size = {6, 2, 2};
        box->isTrigger = true;
        blade = volume.AddComponent<CarTriggerDamager>();
        blade->tagsToDamage = {"Enemy"};
        blade->damageForce = 3;
        sparks = b.tw.Create("Sparks", &car).AddComponent<engine::render::ParticleSystem>();
        // Kept from starting by itself, so that finding it playing at the end shows a hit set it
        // off.
        sparks->playOnAwake = false;
        blade->sparkParticles.Reset(sparks);
    }
    HealthController* a = b.Target("Enemy", {-2, 0, 0}, true);
    HealthController* twoColliders = b.Target("Enemy", {2, 0, 0}, true, [&](SceneObject& o) {
        SceneObject& extra = b.tw.Create("Extra", &o);
        // Tagged like its parent, so the second collider passes the tag filter and only the shared
        // health can keep it from counting as another hit.
        extra.SetTag("Enemy");
        extra.GetTransform().SetLocalPosition({0, 0.5f, 0});
        extra.AddComponent<engine::physics::BoxCollider>()->size = {0.5f, 0.5f, 0.5f};
    });
    HealthController* untagged = b.Target("Untagged", {0, 0, 0}, true);
    int hits = 0;
    blade->onHit.AddListener([&] { ++hits; });
    float pushAtFirstHit = 0;
    for (int i = 0; i < 55; ++i) {  // 1.1 s; the targets are held inside
        // Cancels the push from the step before. At a speed of 3 a target would drift about 3.3
        // units in 1.1 s and leave the volume before its later hits.
        for (auto* h : {a, twoColliders, untagged}) h->GetComponent<engine::physics::Rigidbody>()->SetVelocity(Vec3(0));
        const int before = hits;
        b.tw.Step(1, kStep);
        // Read in the same step as the first hit, before the next pass sets the velocity back to
        // zero.
        if (before == 0 && hits > 0) pushAtFirstHit = a->GetComponent<engine::physics::Rigidbody>()->Velocity().x;
    }
    EXPECT_TRUE(sparks->IsPlaying());
    EXPECT_FLOAT_EQ(pushAtFirstHit, -3) << "pushed away from the blade by damageForce";
    EXPECT_FLOAT_EQ(a->health, 100 - 3 * 2);
    EXPECT_FLOAT_EQ(twoColliders->health, 100 - 3 * 2) << "two colliders, one health, one cooldown";
    EXPECT_FLOAT_EQ(untagged->health, 100);
    // Two tagged healths are hit three times each, at 0, 0.5 and 1.0 s; the untagged one adds
    // none.
    EXPECT_EQ(hits, 6);
}

// --- explosions ------------------------------------------------------------------------------------

namespace {

// The blast takes effect in a later step, not on creation, so a caller may still change its fields
// after this returns, as the car test does with carExplosionForce.
Explosion* Blast(vxtest::TestWorld& tw, Vec3 at, float radius, bool radial = true) {
    engine::World::CreationBatch batch(tw.world);
    auto* e = tw.CreateWith<Explosion>("Blast");
    e->GetTransform().SetPosition(at);
    e->explosionRadius = radius;
    e->explosionDamage = 10;
    e->radialExplosionDamage = radial;
    e->effectiveTags = {"Enemy"};
    e->destroyDelay = 0.1f;
    return e;
}

}  // namespace

TEST(ExplosionTest, DamageFallsOffToTheRadiusMeasuredToTheObject) {
    Boxes b;
    HealthController* centre = b.Target("Enemy", {0, 0, 0});
    // Half the radius away leaves half the damage: 10 * (1 - 2.5 / 5) = 5.
    HealthController* half = b.Target("Enemy", {2.5f, 0, 0});
    HealthController* reachingIn = b.Target("Enemy", {0, 0, 6}, false, [](SceneObject& o) {
        o.GetComponent<engine::physics::BoxCollider>()->size = {4, 4, 4};  // reaches 4 units toward the blast
    });
    // At 1 unit it would lose 8 if its tag were among effectiveTags.
    HealthController* otherTag = b.Target("Player", {1, 0, 0});
    // Held as a Ref because the object is destroyed during the test; the Ref then reads as false,
    // where a plain pointer would dangle.
    engine::Ref<SceneObject> blast(&Blast(b.tw, {0, 0, 0}, 5)->Owner());
    b.tw.Step(1, kStep);
    EXPECT_FLOAT_EQ(centre->health, 90);
    EXPECT_FLOAT_EQ(half->health, 95);
    EXPECT_FLOAT_EQ(reachingIn->health, 100) << "its object stands 6 units away";
    EXPECT_FLOAT_EQ(otherTag->health, 100);
    b.tw.StepSeconds(0.2, kStep);
    EXPECT_FALSE(blast) << "the effect goes after destroyDelay";
}

TEST(ExplosionTest, ACarWithThreeCollidersIsPushedAndDamagedOnce) {
    Boxes b;
    HealthController* car = b.Target("Enemy", {1, 0, 0}, true, [&](SceneObject& o) {
        o.AddComponent<RCarController>();
        for (float z : {-1.f, 1.f}) {
            SceneObject& part = b.tw.Create("Part", &o);
            part.SetTag("Enemy");
            part.GetTransform().SetLocalPosition({0, 0, z});
            part.AddComponent<engine::physics::BoxCollider>();
        }
    });
    // With radial damage off, the car loses the full 10 instead of 8 at this distance. Counting
    // each collider would take 30.
    Explosion* e = Blast(b.tw, {0, 0, 0}, 5, false);
    e->carExplosionForce = 10;
    b.tw.Step(1, kStep);
    EXPECT_FLOAT_EQ(car->health, 90);
    // The push still falls off with distance: 10 * (1 - 1 / 5) = 8, where three pushes would add
    // up to about 24.
    EXPECT_NEAR(car->GetComponent<engine::physics::Rigidbody>()->Velocity().x, 10 * (1 - 1 / 5.f), 0.3f);
}

TEST(ExplosionTest, ABlastOfNoRadiusReachesNothingAndSaysSo) {
    Boxes b;
    // Placed exactly at the centre, where distance over radius would be 0 divided by 0; the NaN
    // check below guards that case.
    HealthController* centre = b.Target("Enemy", {0, 0, 0});
    Blast(b.tw, {0, 0, 0}, 0);
    b.tw.Step(1, kStep);
    EXPECT_FLOAT_EQ(centre->health, 100);
    EXPECT_FALSE(std::isnan(centre->health));
    EXPECT_TRUE(b.tw.HasWarning("Explosion on \"Blast\": explosionRadius 0 reaches nothing"));
    EXPECT_FLOAT_EQ(Explosion::Falloff(1, 0), 0);
}
