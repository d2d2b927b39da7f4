// A bullet's flight, its hit and its end.
#include <cmath>

#include "engine/render/material.h"
#include "game/core/global_action_manager.h"
#include "tests/game/weapons/weapons_fixture.h"

namespace weapons_test {
namespace {

// Yaw in degrees, measured from +z toward +x, with the height part ignored: forward (0, 0, 1)
// gives 0 and (1, 0, 0) gives 90. The result jumps at 180, so differences between two headings
// only hold away from straight backwards.
float Heading(const engine::Transform& t) {
    const Vec3 f = t.Forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

class BulletTest : public WeaponsTest {};

// Each round lines up a wall with a foreign tag and, behind it, two targets in the same place. The
// counters, the health sums and the knockback recorders together show which of them the bullet
// acted on, and how often.
TEST_F(BulletTest, HitsOnlyItsAimTagsAndOnlyTheFirstItTouches) {
    auto* actions = tw.Create("actions").AddComponent<GlobalActionManager>();
    int globalHits = 0;
    actions->PlayerBulletHitOnEnemy.Connect([&] { ++globalHits; });
    bulletSetup = [](BulletController& b) {
        b.isPlayerBullet = true;
        b.sendGlobalBulletAction = true;
    };
    // From the pool the spent bullet is put away at once; one made by hand lingers to the end of the
    // frame, and must still act on its first contact only.
    for (bool pooled : {true, false}) {
        SCOPED_TRACE(pooled ? "pooled bullet" : "bullet made by hand");
        // The second round is shifted 10 to the side, because the targets of the first round are
        // still standing at x = 0.
        const float x = pooled ? 0.f : 10.f;
        Gun g = MakeGun(Vec3(x, 0, 0), {}, false);
        HealthController* wall = MakeTarget("wall", Vec3(x, 0, 3), 30, -1, "Obstacle");
        // A shield and the car behind it: both touched in the same step.
        HealthController* first = MakeTarget("first", Vec3(x, 0, 6));
        HealthController* second = MakeTarget("second", Vec3(x, 0, 6));
        auto* pushed = first->Owner().AddComponent<KnockbackRecorder>();
        auto* pushedSecond = second->Owner().AddComponent<KnockbackRecorder>();
        Step();
        engine::Ref<BulletController> bullet;
        if (pooled) {
            g.gun->Fire();
            bullet = bullets.back();
        } else {
            bullet = BuildBullet(tw.Create("loose bullet"));
            // This bullet doesn't leave through the gun, so it is given its tags here. It borrows
            // the gun's parameters, so both rounds expect the same damage.
            bullet->interactableTags = {"Enemy"};
            bullet->FireBullet(g.gun->bulletParameters, Vec3(x, 0, 0.5f), Vec3(0), nullptr, 0);
        }
        int hits = 0;
        bullet->onHit.AddListener([&] { ++hits; });
        // The connection to the global action outlives a round, so its counter is reset here,
        // while the local one starts at 0 each time.
        globalHits = 0;

        StepSeconds(0.6);
        EXPECT_FLOAT_EQ(wall->health, 30);  // not its tag: flown through
        // Two targets of 30 make 60, and one hit of 10 leaves 50. A second hit, on either of them,
        // would leave 40.
        EXPECT_FLOAT_EQ(first->health + second->health, 50) << "exactly one target damaged, once";
        EXPECT_FLOAT_EQ(first->health, 20);
        EXPECT_EQ(hits, 1);
        EXPECT_EQ(globalHits, 1);
        // Asserted rather than expected, because the next line reads the first entry.
        ASSERT_EQ(pushed->directions.size(), 1u);
        EXPECT_NEAR(pushed->directions[0].z, 1, 1e-4f);
        EXPECT_TRUE(pushedSecond->directions.empty());
        EXPECT_NE(tw.world.FindObject("test/hit"), nullptr);  // the hit effect, out at the hit point
        if (pooled) {
            // A pooled bullet is only switched off, so the reference stays valid and the pool
            // counts one free. The loose one is destroyed, which empties the reference.
            EXPECT_FALSE(bullet->Owner().ActiveSelf());
            EXPECT_EQ(Pool().FreeCount(kBullet), 1u);
        } else {
            EXPECT_FALSE(bullet);
        }
    }
}

// The corpse takes the bullet out of flight silently. The untouched target behind it shows that
// the bullet didn't fly on, and the pool's free count that it was put away.
TEST_F(BulletTest, ADeadTargetStopsTheBulletWithoutDamageHitOrEffect) {
    Gun g = MakeGun(Vec3(0), {}, false);
    HealthController* corpse = MakeTarget("corpse", Vec3(0, 0, 3));
    corpse->Kill();
    HealthController* behind = MakeTarget("behind", Vec3(0, 0, 6));
    Step();
    g.gun->Fire();
    int hits = 0;
    // The listener is added after the shot but before the next step, so a hit during the flight
    // can't be missed.
    bullets[0]->onHit.AddListener([&] { ++hits; });
    StepSeconds(0.6);
    EXPECT_EQ(hits, 0);
    EXPECT_FLOAT_EQ(behind->health, 30);
    EXPECT_EQ(tw.world.FindObject("test/hit"), nullptr);
    EXPECT_EQ(Pool().FreeCount(kBullet), 1u);
}

// Follows the bullet step by step and compares the change of heading with the limit the bullet
// reports. Falling by 20 a second, the limit needs (6 - 1) / 20 = 0.25 s to get from 6 to its
// floor of 1, well within the 100 steps.
TEST_F(BulletTest, HomingStartsAfterItsDelayAndTurnsNoMoreThanItsShrinkingLimit) {
    Gun g = MakeGun(
        Vec3(0),
        [](GunController& gun) {
            auto& p = gun.bulletParameters;
            p.isDirigible = true;
            p.speed = 10;
            p.dirigbleDelay = 0.3f;
            p.rotationAnglePerFrame = 6;
            p.decreaseRotationAnglePerSeconds = 20;
            p.angleDecreaseStartSeconds = 0.4f;
            p.minRotationAngle = 1;
        },
        false);
    // Square to the launch direction, so a long turn is needed, and 2 units up, so the climb to
    // the aim height can be checked as well.
    HealthController* target = MakeTarget("target", Vec3(30, 2, 0));
    g.gun->ActiveTargets = {target};
    Step();
    g.gun->Fire();
    engine::Ref<BulletController> bullet = bullets[0];
    const float launchedAt = tw.world.GetTime().GameTime();

    float heading = Heading(bullet->GetTransform());
    float limitBefore = bullet->Parameters().rotationAnglePerFrame;
    bool turnedEarly = false;
    // Starts below any real result that matters. A value that stays negative means the bullet
    // never used its full limit.
    float largestExcess = -1;
    for (int i = 0; i < 100 && bullet; ++i) {
        Step();
        const float now = Heading(bullet->GetTransform());
        const float turn = std::abs(now - heading);
        const float limit = bullet->Parameters().rotationAnglePerFrame;
        // The small margin keeps a step that lands on 0.3 s from counting as early, and turns
        // under a thousandth of a degree are taken as rounding.
        if (tw.world.GetTime().GameTime() - launchedAt < 0.3f - 1e-4f && turn > 1e-3f) turnedEarly = true;
        // The turn of a step is bounded by the limit in force at that step (the larger of before and after).
        largestExcess = std::max(largestExcess, turn - std::max(limit, limitBefore));
        EXPECT_GE(limit, 1.f);
        heading = now;
        limitBefore = limit;
    }
    EXPECT_FALSE(turnedEarly);
    EXPECT_LE(largestExcess, 1e-3f);
    EXPECT_FLOAT_EQ(bullet->Parameters().rotationAnglePerFrame, 1);     // shrunk to its floor
    EXPECT_FLOAT_EQ(g.gun->bulletParameters.rotationAnglePerFrame, 6);  // the gun's own value untouched
    EXPECT_NEAR(bullet->GetTransform().Position().y, 2, 0.2f);          // closed in on the aim height
    EXPECT_GT(heading, 45);                                             // turned toward +x
    EXPECT_TRUE(target->isLocked);
}

// Lets the bullet begin its turn, takes the target away in one of two ways, and expects the
// heading to stay where it was at that moment.
TEST_F(BulletTest, AVanishedTargetLeavesTheBulletFlyingStraight) {
    for (bool recycled : {false, true}) {
        SCOPED_TRACE(recycled ? "target back in the pool and handed out again" : "target destroyed");
        Gun g = MakeGun(
            Vec3(0),
            [](GunController& gun) {
                gun.bulletParameters.isDirigible = true;
                gun.bulletParameters.dirigbleDelay = 0;
                gun.bulletParameters.speed = 5;
            },
            false);
        // At 45 degrees to the right of the launch direction, so with no delay ten steps are
        // enough to see the bullet turning.
        SceneObject* unit = Pool().Spawn(kUnit, Vec3(20, 0, 20), Quat(1, 0, 0, 0));
        g.gun->ActiveTargets = {unit->GetComponent<HealthController>()};
        Step();
        g.gun->Fire();
        engine::Ref<BulletController> bullet = bullets.back();
        Step(10);
        const float turned = Heading(bullet->GetTransform());
        EXPECT_GT(turned, 1);
        if (recycled) {
            Pool().Despawn(*unit);
            Step();
            // The pool must hand out the very same object, or this round would prove nothing: a
            // plain pointer to it would look valid again. The new place is on the left, so a
            // bullet still following it would change its heading.
            ASSERT_EQ(Pool().Spawn(kUnit, Vec3(-20, 0, 20), Quat(1, 0, 0, 0)), unit);  // same object, new life
        } else {
            tw.world.DestroyNow(*unit);
        }
        Step(20);
        EXPECT_EQ(bullet->Target(), nullptr);
        EXPECT_NEAR(Heading(bullet->GetTransform()), turned, 1e-3f);
        EXPECT_FALSE(tw.HasError("Target is null"));
        // Removes this round's gun, as the next one is built at the same spot.
        tw.world.DestroyNow(*g.object);
        Step();
    }
}

// Three guns, 5 units apart so their bullets don't meet, cover a lifetime of 0, a plain end and an
// end as a falling body.
TEST_F(BulletTest, AtTheEndOfItsLifeItVanishesOrFallsAsABody) {
    bulletSetup = [](BulletController& b) { b.deathColor = engine::Color(0.25f, 0.25f, 0.25f, 1); };
    // No limit: it flies on.
    Gun forever = MakeGun(
        Vec3(0), [](GunController& gun) { gun.bulletParameters.lifeTimeDuration = 0; }, false);
    Step();
    forever.gun->Fire();
    StepSeconds(3);
    EXPECT_TRUE(bullets[0]->Owner().ActiveSelf());

    Gun vanish = MakeGun(
        Vec3(5, 0, 0), [](GunController& gun) { gun.bulletParameters.lifeTimeDuration = 0.5f; }, false);
    Step();
    vanish.gun->Fire();
    engine::Ref<BulletController> gone = bullets.back();
    int passed = 0;
    gone->onRangePassed.AddListener([&] { ++passed; });
    // The two checks bracket the lifetime of 0.5 s: still flying at 0.48 s, gone at 0.54 s.
    StepSeconds(0.48);
    EXPECT_TRUE(gone->Owner().ActiveSelf());
    StepSeconds(0.06);
    EXPECT_EQ(passed, 1);
    EXPECT_FALSE(gone->Owner().ActiveSelf());

    Gun fall = MakeGun(
        Vec3(-5, 3, 0),
        [](GunController& gun) {
            gun.bulletParameters.lifeTimeDuration = 0.2f;
            gun.bulletParameters.dieWithBody = true;
        },
        false);
    Step();
    fall.gun->Fire();
    engine::Ref<BulletController> body = bullets.back();
    // These pointers are read again after the bullet has gone back to the pool. That works because
    // its object is switched off there and not destroyed.
    auto* rigidbody = body->GetComponent<engine::physics::Rigidbody>();
    auto* renderer = body->GetComponent<engine::render::MeshRenderer>();
    const float height = body->GetTransform().Position().y;
    StepSeconds(0.26);
    EXPECT_TRUE(body->Died());
    EXPECT_FALSE(rigidbody->isKinematic);
    EXPECT_FALSE(body->GetComponent<engine::physics::Collider>()->isTrigger);
    EXPECT_EQ(renderer->DrawMaterial(0)->GetBaseColor(), engine::Color(0.25f, 0.25f, 0.25f, 1));
    StepSeconds(1);
    EXPECT_LT(body->GetTransform().Position().y, height - 1);  // falling
    EXPECT_TRUE(body->Owner().ActiveSelf());
    // The bullet dies at 0.2 s and needs 2.5 s more, so it should be gone at 2.7 s. The waits add
    // up to 0.26 + 1 + 1.6 = 2.86 s.
    StepSeconds(1.6);  // 2 s, then 0.5 s of shrinking
    EXPECT_FALSE(body->Owner().ActiveSelf());
    // Back in the pool as a fresh bullet: kinematic trigger, its own size and colour.
    EXPECT_TRUE(rigidbody->isKinematic);
    EXPECT_TRUE(body->GetComponent<engine::physics::Collider>()->isTrigger);
    EXPECT_EQ(body->GetTransform().LocalScale(), Vec3(1));
    EXPECT_EQ(renderer->DrawMaterial(0)->GetBaseColor(), engine::Color::White());
    EXPECT_FALSE(body->Died());
}

}  // namespace
}  // namespace weapons_test
