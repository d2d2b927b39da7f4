// The turret's sphere, its ranking, its aim and its end.
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "engine/core/layers.h"
#include "game/enemies/base/wave_gun_parameters.h"
#include "tests/game/weapons/weapons_fixture.h"

namespace weapons_test {
namespace {

float Yaw(const engine::Transform& t) {
    const Vec3 f = t.Forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

class TurretTest : public WeaponsTest {
protected:
    void MoveTo(HealthController* target, Vec3 position) {
        target->GetComponent<engine::physics::Rigidbody>()->MovePosition(position);
    }
};

TEST_F(TurretTest, RanksByPriorityFirstThenDistance) {
    Gun g = MakeGun(Vec3(0), [](GunController& gun) { gun.bulletParameters.aimRange = 30; });
    HealthController* far = MakeTarget("far, priority 1", Vec3(0, 0, 8), 30, 1);
    HealthController* boss = MakeTarget("priority 2", Vec3(20, 0, 0), 30, 2);
    HealthController* near = MakeTarget("near, priority 1", Vec3(0, 0, -5), 30, 1);
    HealthController* car = MakeTarget("no Enemy", Vec3(1, 0, 0));
    HealthController* outside = MakeTarget("outside", Vec3(0, 0, 40), 30, 5);
    MakeTarget("not its tag", Vec3(2, 0, 0), 30, 9, "Obstacle");
    Step(3);
    EXPECT_EQ(g.turret->NumberOfTargets(), 4);
    EXPECT_EQ(g.turret->GetTargets(), (std::vector<HealthController*>{boss, near, far, car}));
    EXPECT_EQ(TurretController::GetPriority(*car), 0);
    ASSERT_EQ(g.gun->ActiveTargets.size(), 4u);
    EXPECT_EQ(g.gun->ActiveTargets[0], boss);
    EXPECT_TRUE(g.gun->IsFiring());
    (void)outside;
}

TEST_F(TurretTest, RanksAnyPriorityAndKeepsTheOrderOfEntryBetweenEqualKeys) {
    Gun g = MakeGun(Vec3(0), [](GunController& gun) { gun.bulletParameters.aimRange = 30; });
    struct Case {
        const char* name;
        Vec3 position;
        int priority;
    };
    // Priorities across the whole int range, a negative one below a unit without an Enemy (0), and
    // two pairs at the very same distance and priority.
    const std::vector<Case> cases = {
        {"lowest", Vec3(0, 0, 2), std::numeric_limits<int>::min()},
        {"negative", Vec3(0, 0, 3), -3},
        {"highest", Vec3(0, 0, 25), std::numeric_limits<int>::max()},
        {"tie east", Vec3(6, 0, 0), 4},
        {"tie north", Vec3(0, 0, 6), 4},
        {"zero tie west", Vec3(-7, 0, 0), 0},
        {"zero tie south", Vec3(0, 0, -7), 0},
    };
    std::map<std::string, HealthController*> byName;
    for (const Case& c : cases) {
        HealthController* t = MakeTarget(c.name, c.position, 30, 0);
        t->GetComponent<Vortanix::Enemy>()->priority = c.priority;
        byName[c.name] = t;
    }
    HealthController* car = MakeTarget("no Enemy", Vec3(0, 0, 1));
    Step(3);
    ASSERT_EQ(g.turret->NumberOfTargets(), 8);
    auto entered = [&](const char* a, const char* b) {
        for (const auto& t : g.turret->TargetsInRange()) {
            if (t == byName[a]) return std::vector<HealthController*>{byName[a], byName[b]};
            if (t == byName[b]) return std::vector<HealthController*>{byName[b], byName[a]};
        }
        return std::vector<HealthController*>{};
    };
    std::vector<HealthController*> expected{byName["highest"]};
    for (HealthController* t : entered("tie east", "tie north")) expected.push_back(t);
    expected.push_back(car);
    for (HealthController* t : entered("zero tie west", "zero tie south")) expected.push_back(t);
    expected.push_back(byName["negative"]);
    expected.push_back(byName["lowest"]);
    EXPECT_EQ(g.turret->GetTargets(), expected);
}

TEST_F(TurretTest, FiringStopsWhenTheLastTargetDiesLeavesOrIsGone) {
    for (const char* ending : {"dies", "leaves", "is destroyed"}) {
        SCOPED_TRACE(ending);
        const std::string how = ending;
        Gun g = MakeGun(Vec3(0), [](GunController& gun) { gun.bulletParameters.aimRange = 10; });
        g.turret->dynamicYRotation = true;
        engine::Ref<HealthController> target = MakeTarget("target", Vec3(6, 0, 0));
        Step(30);
        EXPECT_TRUE(g.gun->IsFiring());
        EXPECT_GT(Yaw(g.object->GetTransform()), 45);  // turned toward it
        if (how == "dies") target->Kill();
        if (how == "leaves") MoveTo(target.Get(), Vec3(0, 0, 50));
        if (how == "is destroyed") tw.world.Destroy(target->Owner());
        Step(2);
        EXPECT_FALSE(g.gun->IsFiring());
        EXPECT_TRUE(g.turret->GetTargets().empty());
        Step(60);
        EXPECT_NEAR(Yaw(g.object->GetTransform()), 0, 1);  // back at rest
        tw.world.DestroyNow(*g.object);
        if (target) tw.world.Destroy(target->Owner());
        Step();
    }
}

TEST_F(TurretTest, AColliderOnAChildEntersAndLeavesForTheUnit) {
    Gun g = MakeGun(Vec3(0), [](GunController& gun) { gun.bulletParameters.aimRange = 10; });
    engine::SceneObject* unit;
    engine::SceneObject* limb;
    {
        engine::World::CreationBatch batch(tw.world);
        unit = &tw.Create("unit");
        unit->GetTransform().SetPosition(Vec3(4, 0, 0));
        unit->AddComponent<HealthController>();
        auto* body = unit->AddComponent<engine::physics::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        limb = &tw.Create("limb", unit);
        limb->SetTag("Enemy");
        limb->AddComponent<engine::physics::BoxCollider>();
    }
    Step(2);
    ASSERT_EQ(g.turret->NumberOfTargets(), 1);
    EXPECT_EQ(g.turret->TargetsInRange()[0], unit->GetComponent<HealthController>());
    unit->GetComponent<engine::physics::Rigidbody>()->MovePosition(Vec3(40, 0, 0));
    Step(2);
    EXPECT_EQ(g.turret->NumberOfTargets(), 0);
}

TEST_F(TurretTest, LeadsAFastMoverWithinItsLimitsAndNotAStillOne) {
    Gun g = MakeGun(Vec3(0), [](GunController& gun) { gun.bulletParameters.aimRange = 50; });
    g.turret->useOffset = true;
    g.turret->offsetSpeedLimits = engine::Vec2(2, 10);
    g.turret->offsets = engine::Vec2(1, 3);
    struct Case {
        float speed;
        float lead;
    };
    for (Case c : {Case{0, 0}, Case{2, 0}, Case{6, 2}, Case{10, 3}, Case{25, 3}}) {
        engine::SceneObject& o = tw.Create("mover");
        o.GetTransform().SetPosition(Vec3(0, 0, 20));
        auto* body = o.AddComponent<engine::physics::Rigidbody>();
        body->useGravity = false;
        auto* health = o.AddComponent<HealthController>();
        health->shootOffset = Vec3(0, 1, 0);
        body->SetVelocity(Vec3(c.speed, 0, 0));  // moving across the line of fire
        const Vec3 aim = g.turret->AimPoint(*health);
        EXPECT_NEAR(aim.x, c.lead, 1e-4f) << "speed " << c.speed;
        EXPECT_NEAR(aim.y, 1, 1e-4f);
        EXPECT_NEAR(aim.z, 20, 1e-4f);
        tw.world.DestroyNow(o);
    }
}

TEST_F(TurretTest, TheSphereFollowsTheGunsAimRange) {
    Gun g = MakeGun(Vec3(0), [](GunController& gun) { gun.bulletParameters.aimRange = 10; });
    HealthController* target = MakeTarget("at 15", Vec3(15, 0, 0));
    Step(2);
    ASSERT_NE(g.turret->RangeCollider(), nullptr);
    EXPECT_FLOAT_EQ(g.turret->RangeCollider()->radius, 10);
    EXPECT_EQ(g.turret->NumberOfTargets(), 0);
    Vortanix::WaveGunParameters wave;
    wave.burstFireCountFactor = 1;
    wave.bulletFactors.aimRangeFactor = 2;
    g.gun->FactorData(wave);
    Step(3);
    EXPECT_FLOAT_EQ(g.turret->RangeCollider()->radius, 20);
    EXPECT_EQ(g.turret->GetTargets(), std::vector<HealthController*>{target});
}

TEST_F(TurretTest, WhenTheCarDiesTheTurretFallsApart) {
    engine::SceneObject& car = tw.Create("car");
    auto* health = car.AddComponent<HealthController>();
    Gun g;
    {
        engine::World::CreationBatch batch(tw.world);
        g = MakeGun(Vec3(0, 1, 0));
        g.object->GetTransform().SetParent(&car.GetTransform(), true);
        tw.Create("base", g.object).AddComponent<engine::render::MeshRenderer>()->size = Vec3(0.7f, 0.2f, 0.7f);
        tw.Create("barrel", g.object);
    }
    MakeTarget("target", Vec3(3, 0, 0));
    Step(3);
    engine::Ref<engine::SceneObject> base(tw.world.FindObject("base"));
    engine::Ref<engine::SceneObject> barrel(tw.world.FindObject("barrel"));
    engine::Ref<engine::SceneObject> range(&g.turret->RangeCollider()->Owner());
    const Vec3 where = base->GetTransform().Position();
    health->Kill();
    Step();
    EXPECT_FALSE(g.turret->Enabled());
    EXPECT_FALSE(g.gun->IsFiring());
    EXPECT_FALSE(range);
    for (engine::SceneObject* part : {base.Get(), barrel.Get()}) {
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->GetTransform().Parent(), nullptr);
        EXPECT_NE(part->GetComponent<engine::physics::Rigidbody>(), nullptr);
    }
    EXPECT_EQ(base->GetComponent<engine::physics::BoxCollider>()->size, Vec3(0.7f, 0.2f, 0.7f));
    StepSeconds(1);
    EXPECT_LT(base->GetTransform().Position().y, where.y);  // falling off the wreck
    StepSeconds(4.1);
    EXPECT_FALSE(base);
    EXPECT_FALSE(barrel);
}

}  // namespace
}  // namespace weapons_test
