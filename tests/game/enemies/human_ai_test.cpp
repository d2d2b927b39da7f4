// The person's brain on people built in code: striking, knock-back, ragdoll death and removal, the pool,
// wave factors, an unreachable destination, a broken template, and the car running people over.
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/pool/object_pool.h"
#include "game/enemies/base/enemy_human_data.h"
#include "game/enemies/people/horde_spawner.h"
#include "game/enemies/people/human_killer_trigger.h"
#include "tests/game/enemies/people_fixture.h"

using enemytest::Arena;
using enemytest::Person;

namespace {

TEST(HumanAITest, StrikesOnlyStrictlyInsideReachIgnoringHeight) {
    Arena a;
    Person p = a.Spawn({5, 0, 0});
    p.agent->SetEnabled(false);  // it stands where it is put
    EXPECT_FALSE(p.ai->IsStriking());
    a.tw.Step();
    // The Enemy component hands over the target during the step. Without this check every "does
    // not strike" case could pass merely because no target was set.
    ASSERT_TRUE(p.ai->TargetPosition());
    struct Case {
        engine::Vec3 at;
        bool strikes;
    };
    // strikeDistance is 1.5 from the car at the origin.
    for (Case c : {Case{{1.5f, 0, 0}, false}, Case{{1.49f, 0, 0}, true}, Case{{1.0f, 5.0f, 0.5f}, true},
                   Case{{1.2f, 0, 0.9f}, false}, Case{{0, -3, 1.4f}, true}}) {
        p.root->GetTransform().SetPosition(c.at);
        a.tw.Step();
        EXPECT_EQ(p.ai->IsStriking(), c.strikes) << c.at.x << " " << c.at.y << " " << c.at.z;
    }
}

TEST(HumanAITest, AFarPersonIsAnimatedEveryFewFramesAndANearOrStrikingOneEveryFrame) {
    Arena a;
    Person p = a.Spawn({5, 0, 0});
    p.agent->SetEnabled(false);  // it stands where it is put
    p.ai->farAnimationDistance = 3;
    p.ai->farAnimationInterval = 3;
    a.tw.Step();  // the target is known from the first frame on
    // Distance here also ignores height and uses both ground axes: (2.5, 2) is 3.2 away and far,
    // though neither axis reaches 3, and (0, 9, 4) counts as 4. The last two cases shrink the far
    // distance to 0.5, so at 1 only striking keeps the interval at 1, while at 2 it goes back to
    // 3.
    struct Case {
        engine::Vec3 at;
        float farDistance;
        int interval;
    };
    // The car is at the origin; strikeDistance is 1.5, and a striker counts as near whatever the distance.
    for (Case c : {Case{{5, 0, 0}, 3, 3}, Case{{2.5f, 0, 2}, 3, 3}, Case{{2, 0, 0}, 3, 1}, Case{{0, 9, 4}, 3, 3},
                   Case{{1, 0, 0}, 0.5f, 1}, Case{{2, 0, 0}, 0.5f, 3}}) {
        p.ai->farAnimationDistance = c.farDistance;
        p.root->GetTransform().SetPosition(c.at);
        a.tw.Step();
        EXPECT_EQ(p.animator->UpdateInterval(), c.interval) << c.at.x << " " << c.at.y << " " << c.at.z;
    }
    // Fewer agents on the mesh than farAnimationCrowd (its own is off): everyone is animated every frame.
    p.ai->farAnimationCrowd = 1;
    // At 5 units, with the far distance still 0.5 from the last case, the interval would be 3.
    // Only the crowd rule can bring it to 1: the disabled agent leaves 0 on the mesh, fewer than
    // 1.
    p.root->GetTransform().SetPosition({5, 0, 0});
    a.tw.Step();
    EXPECT_EQ(p.animator->UpdateInterval(), 1);
}

TEST(HumanAITest, WithoutATargetItNeverStrikes) {
    Arena a;
    // About 0.28 from the car, well inside the reach of 1.5, so the missing target is the only
    // thing that can prevent a strike.
    Person p = a.Spawn({0.2f, 0, 0.2f});
    p.enemy->SetEnabled(false);  // nobody sets its target
    a.tw.Step(3);
    EXPECT_FALSE(p.ai->TargetPosition());
    EXPECT_FALSE(p.ai->IsStriking());
}

TEST(HumanAITest, DamagePlayerHitsTheCarByTheFactoredStrike) {
    Arena a;
    Person p = a.Spawn({0, 0, -6});
    Vortanix::EnemyHumanData data;
    data.strikeDamageFactor = 2;
    data.movementSpeedFactor = 1.5f;
    data.healthFactor = 3;
    // Each factor multiplies the person's own value: damage 3 x 2 = 6, speed 3 x 1.5 = 4.5, health
    // 10 x 3 = 30.
    p.ai->FactorData(data);  // in the spawn frame
    p.enemy->MoveDummy(true);
    EXPECT_FLOAT_EQ(p.ai->strikeDamage, 6);
    EXPECT_FLOAT_EQ(p.agent->speed, 4.5f);
    EXPECT_FLOAT_EQ(p.health->health, 30);
    a.tw.Step();
    // Called directly from about 6 units away, outside the strike reach, and the hit still lands:
    // the method does not check distance itself. The car goes from 100 to 94.
    p.ai->DamagePlayer();
    EXPECT_FLOAT_EQ(a.carHealth->health, 94);
}

TEST(HumanAITest, KnockBackTurnsTheBodyDynamicUntilItSettlesAndIgnoresASecondOne) {
    Arena a;
    Person p = a.Spawn({0, 0, -8});
    a.tw.Step(2);
    ASSERT_TRUE(p.agent->Enabled());
    p.ai->KnockBack({0, 0, -1});
    EXPECT_TRUE(p.ai->IsPhysicsActive());
    EXPECT_FALSE(p.agent->Enabled());
    a.tw.Step();
    // The speed after one push is the baseline. If the second push were added to it, the next
    // reading would be clearly higher.
    const float speed = glm::length(p.body->Velocity());
    EXPECT_GT(speed, 1);
    p.ai->KnockBack({0, 0, -1});  // not stacked
    a.tw.Step();
    EXPECT_LE(glm::length(p.body->Velocity()), speed + 1e-3f);

    double settled = -1;
    // Time is counted from the first push, so it starts at the two frames already stepped. The
    // limit of 3 s ends the loop if the body never settles, and `settled` then stays -1.
    for (double t = 2 * vxtest::TestWorld::kFrame; t < 3 && settled < 0;) {
        a.tw.Step();
        t += vxtest::TestWorld::kFrame;
        if (!p.ai->IsPhysicsActive()) settled = t;
    }
    ASSERT_GT(settled, 0) << "it settles";
    // Settling needs both conditions: at least 0.5 s since the push and a speed down to 1 or less.
    // Only then does the agent take over again.
    EXPECT_GE(settled, 0.5);
    EXPECT_LE(glm::length(p.body->Velocity()), 1.f + 1e-3f);
    EXPECT_TRUE(p.agent->Enabled());
}

TEST(HumanAITest, SettlingNeverWakesTheAgentOfADummyOrTheDead) {
    Arena a;
    Person walking = a.Spawn({-4, 0, -15});
    Person dying = a.Spawn({4, 0, -8});
    walking.enemy->MoveDummy(true);
    a.tw.Step(2);
    walking.ai->KnockBack({0, 0, -1});
    dying.ai->KnockBack({0, 0, -1});
    a.tw.Step();
    dying.health->Kill();
    // Long enough for a knock-back to settle, which is when the agent would be switched on again.
    // It is also shorter than the 0.5 s wait plus 1 s sink after death, so the dying person still
    // exists and its pointers can be read.
    a.tw.StepSeconds(1.2);
    EXPECT_FALSE(walking.agent->Enabled());
    EXPECT_FALSE(dying.agent->Enabled());
}

TEST(HumanAITest, DiesAsARagdollGhostsAfterTwoSecondsThenSinksToMinusTwo) {
    Arena a;
    Person p = a.Spawn({0, 2, -8});  // standing on a step: the sink still ends at -2
    // Longer than the 2 s after which the limbs change layer, so the two stages can be seen apart:
    // ghost at 2 s, sinking from 2.5 s, gone at about 3.5 s.
    p.enemy->destroyAfterDeathTime = 2.5f;
    p.agent->SetEnabled(false);
    a.tw.Step();
    EXPECT_FALSE(p.limbs[0]->Enabled()) << "limb colliders are off while alive";
    p.health->Kill();
    EXPECT_TRUE(p.ai->IsDead());
    EXPECT_FALSE(p.self->Enabled());
    for (auto* c : p.limbs) EXPECT_TRUE(c->Enabled());
    for (auto* b : p.limbBodies) EXPECT_FALSE(b->IsKinematic());
    a.tw.StepSeconds(1.9);
    for (auto* c : p.limbs) EXPECT_EQ(c->Owner().Layer(), 0);
    a.tw.StepSeconds(0.2);
    for (auto* c : p.limbs) EXPECT_EQ(c->Owner().Layer(), enemytest::kCarGhost);
    a.tw.StepSeconds(0.5);  // 2.6 s: sinking
    for (auto* c : p.limbs) EXPECT_FALSE(c->Enabled());
    for (auto* b : p.limbBodies) EXPECT_TRUE(b->IsKinematic());
    EXPECT_GT(p.Position().y, -2);
    // The reference turns null when the object is destroyed. `p` holds plain pointers, so the loop
    // must test `body` before it reads the position.
    engine::Ref<engine::SceneObject> body(p.root);
    float lastHeight = p.Position().y;
    int frames = 0;
    for (; body && frames < 120; ++frames) {
        // Read before the step, because the step may remove the object. After the loop this holds
        // the height at the start of the final frame.
        lastHeight = p.Position().y;
        a.tw.Step();
    }
    EXPECT_FALSE(body);
    // Going from 2 to -2 in 1 s is 4 units a second at an even pace, so 0.07 is roughly a sixtieth
    // of a second of travel.
    EXPECT_NEAR(lastHeight, -2, 0.07f) << "the last frame before removal stands at -2";
    EXPECT_LT(frames, 60) << "a 1 s sink";
}

/// A pool whose factory builds people in code, as the person templates would.
struct PooledArena : Arena {
    PooledArena() {
        pool().SetFactory([this](engine::World& w, const engine::TemplateRef& t, engine::Vec3 at, engine::Quat r,
                                 engine::Transform*) -> engine::SceneObject* {
            // The batch stays open until the lambda returns, so the person is complete, or has
            // already lost its health part, before the batch closes.
            engine::World::CreationBatch batch(w);
            auto& o = w.CreateObject("walker");
            o.GetTransform().SetPositionAndRotation(at, r);
            Person p = enemytest::BuildPerson(w, o);
            // The broken kind is a full person with one part taken away, so the missing health is
            // the only difference the spawner can complain about.
            if (t.path == "templates/broken.json") w.DestroyNow(*p.health);
            return &o;
        });
    }
    engine::pool::ObjectPool& pool() { return tw.world.Service<engine::pool::ObjectPool>(); }
};

TEST(HumanAITest, APooledPersonComesBackWithHealthRagdollAndTemplateValues) {
    PooledArena a;
    const engine::TemplateRef walker{"templates/walker.json"};
    Vortanix::EnemyHumanData data;
    data.templ = walker;
    data.healthFactor = 2;
    data.strikeDamageFactor = 2;
    engine::SceneObject* o = a.pool().Spawn(walker, {0, 0, -8}, engine::Quat(1, 0, 0, 0));
    auto* ai = o->GetComponent<Vortanix::HumanAI>();
    auto* health = o->GetComponent<Vortanix::HealthController>();
    auto* enemy = o->GetComponent<Vortanix::Enemy>();
    auto* ragdoll = o->GetComponentInChildren<Helpers::RagdollKiller>();
    auto* leg = o->GetComponentInChildren<engine::physics::Joint>();
    ASSERT_TRUE(ai && health && enemy && ragdoll && leg);
    ai->FactorData(data);
    a.tw.Step();
    // Taken before death, because the ragdoll moves the leg away from its built pose. The second
    // life must start from this pose again.
    const engine::Vec3 legAt = leg->GetTransform().LocalPosition();
    health->Kill();
    EXPECT_FALSE(o->GetComponent<engine::animation::Animator>()->Enabled()) << "the pose freezes at death";
    a.tw.StepSeconds(1.7);  // dead 0.5 s, sunk 1 s, put away
    EXPECT_FALSE(o->ActiveSelf());
    a.tw.Step();

    engine::SceneObject* again = a.pool().Spawn(walker, {3, 0, -8}, engine::Quat(1, 0, 0, 0));
    // Getting the same object back is what keeps the component pointers fetched in the first life
    // usable below.
    ASSERT_EQ(again, o);
    ai->FactorData(data);
    EXPECT_FALSE(ai->IsDead());
    EXPECT_FALSE(enemy->IsDead());
    // 10 x 2 = 20. Factoring the last life's value again would give 40, and strike damage would be
    // 12 instead of 6.
    EXPECT_FLOAT_EQ(health->health, 20) << "factored from the template's 10, not from the last life";
    EXPECT_FLOAT_EQ(ai->strikeDamage, 6);
    EXPECT_FALSE(ragdoll->IsDead());
    EXPECT_TRUE(o->GetComponent<engine::animation::Animator>()->Enabled());
    for (auto* b : ragdoll->Bodies()) EXPECT_TRUE(b->IsKinematic() && !b->Enabled());
    for (const auto& c : ai->ragdollColliders) EXPECT_TRUE(!c || !c->Enabled());
    EXPECT_NEAR(glm::length(leg->GetTransform().LocalPosition() - legAt), 0, 1e-4);
    EXPECT_TRUE(leg->connectedBody) << "the joint keeps its limb across the handle renewal";
    a.tw.Step();
    EXPECT_GE(enemy->TargetAimIndex(), 0) << "a new life takes a slot again";
    // One person holds the slot. If the first life had not given its place back, the same slot
    // could show 2.
    EXPECT_EQ(a.area->targetAreas[1].slots[enemy->TargetAimIndex()].occupiedCount, 1);
    // A second death must reach the ragdoll too, which shows that the link from health to ragdoll
    // survives reuse.
    health->Kill();
    EXPECT_TRUE(ragdoll->IsDead());
}

TEST(HumanAITest, ATemplateWithoutHealthIsNamedOnceAndTheOtherKindsStillCome) {
    PooledArena a;
    Vortanix::HordeSpawner* spawner = nullptr;
    {
        engine::World::CreationBatch batch(a.tw.world);
        spawner = a.tw.CreateWith<Vortanix::HordeSpawner>("Horde");
        Vortanix::HordeGroup good, bad;
        good.person.templ = {"templates/walker.json"};
        good.alive = 3;
        bad.person.templ = {"templates/broken.json"};
        bad.alive = 3;
        // The broken group comes first, so a spawner that gave up at the first failure would never
        // reach the good one. The indices in the checks below follow this order: 0 is broken, 1 is
        // good.
        spawner->groups = {bad, good};
        spawner->prewarm = 1;
        spawner->spawnHalfExtents = {15, 15};
    }
    a.tw.StepSeconds(1);
    const std::string fault = "templates/broken.json: /components: a person needs Vortanix.HealthController";
    int named = 0;
    for (const auto& line : a.tw.log->Lines())
        if (line.level == engine::LogLevel::Error && line.text.find(fault) != std::string::npos) ++named;
    // Three broken people are wanted throughout the second, yet the fault may be logged only once
    // for the template, not once per attempt.
    EXPECT_EQ(named, 1);
    EXPECT_EQ(spawner->AliveCount(0), 0);
    EXPECT_EQ(spawner->AliveCount(1), 3);
}

TEST(HumanAITest, AnOffMeshDestinationWalksToTheNearestPointWithOneWarning) {
    Arena a;
    Person p = a.Spawn({0, 0, -5});
    // The Enemy component would otherwise set its own target and overwrite the one given by the
    // test.
    p.enemy->SetEnabled(false);
    a.tw.Step();
    // The same unreachable point is given 40 times; the floor ends at z = -20. Repeating it must
    // neither repeat the warning nor stop the walk.
    for (int i = 0; i < 40; ++i) {
        p.ai->SetTarget({0, 0, -200});
        a.tw.Step();
    }
    int warned = 0;
    for (const auto& line : a.tw.log->Lines())
        if (line.level == engine::LogLevel::Warning &&
            line.text.find("is off the navigation mesh; walking to the nearest point") != std::string::npos)
            ++warned;
    EXPECT_EQ(warned, 1) << "once, not once a frame";
    EXPECT_LT(p.Position().z, -6) << "heading for the edge of the floor";
}

// A large crowd's slots lie beyond the walls and move with the car: a person plans again only when
// the mesh point nearest its slot moves, not each time the slot itself moves.
TEST(HumanAITest, AnOffMeshSlotIsPlannedAgainOnlyWhenItsNearestMeshPointMoves) {
    Arena a;
    Person p = a.Spawn({0, 0, -15});
    p.enemy->SetEnabled(false);
    a.tw.Step();
    p.ai->SetTarget({0, 0, -200});
    a.tw.Step();
    // The first plan is already counted here, so the later check sees only plans caused by the
    // moving target.
    const int planned = p.agent->PlanCount();
    ASSERT_GE(planned, 1);
    // The target slides from z = -200 to about -343 while the closest point of the floor stays at
    // x = 0 on the near edge. Planning on each target move would add some 240 plans instead of at
    // most 2.
    for (int i = 0; i < 240; ++i) {
        // Farther than repathDistance each frame, straight away from the floor's edge.
        p.ai->SetTarget({0, 0, -200 - 0.6f * static_cast<float>(i)});
        a.tw.Step();
    }
    EXPECT_LT(p.Position().z, -18.5f) << "it walked to the edge";
    EXPECT_LE(p.agent->PlanCount() - planned, 2) << "its nearest mesh point stayed where it was";

    for (int i = 0; i < 240; ++i) {  // the nearest point moves along the edge: it follows
        // Only x changes, from 0 to 6, so the closest mesh point slides 6 units along the edge. At
        // speed 3 that is about 2 s of walking.
        p.ai->SetTarget({6, 0, -200});
        a.tw.Step();
    }
    EXPECT_NEAR(p.Position().x, 6, 0.6f);
    EXPECT_LT(p.Position().z, -18.5f);
}

/// Drives the car's body at a set velocity every physics step.
class Driver : public engine::Component {
public:
    engine::Vec3 velocity{0};
    // Setting the velocity again each step cancels what collisions take from it, so the car's
    // speed stays a known input. It needs a Rigidbody on the same object.
    void OnPhysicsStep() override { GetComponent<engine::physics::Rigidbody>()->SetVelocity(velocity); }
};

TEST(HumanAITest, TheCarRunsPeopleOverButPushesThemWhenCrawling) {
    Arena a({0, 0, -12});
    a.carBody->isKinematic = false;
    a.carBody->useGravity = false;
    a.carBody->constraints = engine::physics::FreezeRotation | engine::physics::FreezePositionY;
    // The car's box is 1 high, so at 0.6 its underside is 0.1 above the floor. With gravity off
    // and Y frozen it glides without friction from the ground.
    a.car->GetTransform().SetPosition({0, 0.6f, -12});
    Vortanix::HumanKillerTrigger* killer = nullptr;
    {
        engine::World::CreationBatch batch(a.tw.world);
        auto& v = a.tw.Create("RunOver", a.car);
        auto* box = v.AddComponent<engine::physics::BoxCollider>();
        box->isTrigger = true;
        // The trigger reaches beyond the solid car: 1.15 to each side against 0.85, and 2.1 ahead
        // (0.3 + 1.8) against 1.6. A person is therefore killed before the body can shove them.
        box->size = {2.3f, 1.2f, 3.6f};
        box->center = {0, 0, 0.3f};
        killer = v.AddComponent<Vortanix::HumanKillerTrigger>();
        killer->minKillSpeed = 2;
    }
    auto* driver = a.car->AddComponent<Driver>();
    std::vector<Person> inLine, aside;
    // They stand at x = -0.6, 0 and 0.6, all within the trigger's 1.15, and at z = -4, -3 and -2,
    // so they are hit one after another. The one at x = 4 is well clear.
    for (int i = 0; i < 3; ++i) inLine.push_back(a.Spawn({i * 0.6f - 0.6f, 0, -4.f + i}));
    aside.push_back(a.Spawn({4, 0, -3}));
    for (Person& p : inLine) p.enemy->SetEnabled(false);
    aside[0].enemy->SetEnabled(false);
    for (Person& p : inLine) p.agent->SetEnabled(false);
    aside[0].agent->SetEnabled(false);
    a.tw.Step();
    driver->velocity = {0, 0, 8};
    std::vector<float> thrown(inLine.size(), 0);
    for (int frame = 0; frame < 84; ++frame) {
        a.tw.Step();
        // The torso's highest forward speed is kept, since a thrown body slows down again before
        // the loop ends.
        for (std::size_t i = 0; i < inLine.size(); ++i)
            if (inLine[i].ai->IsDead()) thrown[i] = std::max(thrown[i], inLine[i].limbBodies[0]->Velocity().z);
    }
    for (std::size_t i = 0; i < inLine.size(); ++i) {
        EXPECT_TRUE(inLine[i].ai->IsDead()) << i;
        EXPECT_GT(thrown[i], 4) << "thrown forward " << i;
    }
    EXPECT_FALSE(aside[0].ai->IsDead());
    EXPECT_LT(glm::length(a.carBody->Velocity()), 8.01f);

    // Crawling into a person: a push, no kill.
    Person slow = a.Spawn(a.car->GetTransform().Position() + engine::Vec3(0, -0.6f, 2.6f));
    slow.enemy->SetEnabled(false);
    slow.agent->SetEnabled(false);
    // Below the kill speed of 2. The person's near side is 2.3 ahead and the car's nose 1.6, so
    // 0.8 s at speed 1 closes the gap of 0.7 and makes contact.
    driver->velocity = {0, 0, 1};
    a.tw.StepSeconds(0.8);
    EXPECT_FALSE(slow.ai->IsDead());
    // Either the push is still being simulated, or the person has kept more than its starting lead
    // of 2.6 over the advancing car.
    EXPECT_TRUE(slow.ai->IsPhysicsActive() || slow.Position().z > a.car->GetTransform().Position().z + 2.6f);
}

}  // namespace
