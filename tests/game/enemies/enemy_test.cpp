// The enemy hub on people built in code: dummy entry and its layers, the target slot, death handled
// once with its report and drops, and the trigger volumes of the arena.
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "game/enemies/base/custom_trigger.h"
#include "game/enemies/base/enemy_dummy_restore_trigger.h"
#include "game/enemies/people/human_killer_trigger.h"
#include "tests/game/enemies/people_fixture.h"

using enemytest::Arena;
using enemytest::Person;

namespace {

// `at` is the centre of the volume and `size` its full extent: z = -6 with depth 1 covers -6.5 to
// -5.5. The tests call it inside a creation batch, so a trigger component added to the result can
// be set up before its hooks run.
engine::SceneObject& TriggerBox(vxtest::TestWorld& tw, const char* name, engine::Vec3 at, engine::Vec3 size) {
    auto& o = tw.Create(name);
    o.GetTransform().SetPosition(at);
    auto* box = o.AddComponent<engine::physics::BoxCollider>();
    box->size = size;
    box->isTrigger = true;
    return o;
}

TEST(EnemyTest, DummyWalksStraightOnOutsiderUntilARestoreVolumeHandsItToTheAgent) {
    Arena a({0, 0, 12});
    {
        engine::World::CreationBatch batch(a.tw.world);
        TriggerBox(a.tw, "Restore", {0, 1, -6}, {20, 2, 1}).AddComponent<Vortanix::EnemyDummyRestoreTrigger>();
    }
    // Made and set up in the same frame, before its first frame, as a spawner does.
    Person p = a.Spawn({0.5f, 0, -12});
    // Same path through the volume, which spans x from -10 to 10, but under another tag, so the
    // tag alone decides the different outcome.
    Person stranger = a.Spawn({-4, 0, -12}, {0, 0, 1}, "Obstacle");
    p.enemy->MoveDummy(true);
    stranger.enemy->MoveDummy(true);
    EXPECT_EQ(p.root->Layer(), enemytest::kOutsider);
    // The layer from before MoveDummy is remembered, since it has to be restored when the walk
    // ends.
    EXPECT_EQ(p.enemy->OriginalLayer(), 0);
    EXPECT_FALSE(p.agent->Enabled());
    EXPECT_TRUE(p.ai->movingDummy);

    a.tw.StepSeconds(0.3);
    EXPECT_NEAR(p.Position().x, 0.5f, 1e-3) << "straight ahead, no steering";
    // Ten units a second for 0.3 s leads from -12 to -9, still short of the volume's near face at
    // -6.5. The tolerance equals 0.035 s of walking.
    EXPECT_NEAR(p.Position().z, -12 + 10 * 0.3f, 0.35f) << "at dummySpeed";
    EXPECT_TRUE(p.ai->movingDummy);

    a.tw.StepSeconds(0.4);  // through the volume at z = -6
    EXPECT_FALSE(p.ai->movingDummy);
    EXPECT_TRUE(p.agent->Enabled());
    EXPECT_EQ(p.root->Layer(), 0) << "back on Default, layer 0";
    EXPECT_TRUE(stranger.ai->movingDummy) << "a collider tagged otherwise changes nothing";
    EXPECT_EQ(stranger.root->Layer(), enemytest::kOutsider);
    EXPECT_LT(stranger.Position().z, -4 + 1e-3f) << "still walking its straight line";
}

TEST(EnemyTest, TakesItsSlotOnTheFirstFrameAndChasesIt) {
    Arena a;
    Person p = a.Spawn({0, 0, -10});
    // -1 means no slot yet; the slot is taken during the first frame, not at creation.
    EXPECT_EQ(p.enemy->TargetAimIndex(), -1);
    a.tw.Step();
    const int slot = p.enemy->TargetAimIndex();
    ASSERT_GE(slot, 0);
    // People use target area 1, and the count shows that exactly one of them holds this slot.
    EXPECT_EQ(a.area->targetAreas[1].slots[slot].occupiedCount, 1);
    ASSERT_TRUE(p.ai->TargetPosition());
    EXPECT_NEAR(glm::length(*p.ai->TargetPosition() - a.area->GetTargetPosition(1, slot)), 0, 1e-4);
    const float before = glm::length(p.Position() - *p.ai->TargetPosition());
    a.tw.StepSeconds(1);
    // More than 1.5 units nearer after a second, so the agent is really walking and not just
    // holding a target.
    EXPECT_LT(glm::length(p.Position() - *p.ai->TargetPosition()), before - 1.5f);
}

TEST(EnemyTest, KilledTwiceItReleasesCountsAndDropsOnce) {
    Arena a;
    enemytest::WaveSpy wave;
    enemytest::CollectableSpy drops;
    Vortanix::IWaveSpawner::Register(&wave);
    Vortanix::ICollectableSpawner::Register(&drops);
    Person p = a.Spawn({0, 0, -8});
    p.enemy->moneyRewardRange = {2, 3};  // exactly 2 coins, times (luck 0.1 + 1) -> 2
    a.tw.Step();
    const int slot = p.enemy->TargetAimIndex();
    ASSERT_GE(slot, 0);
    {
        engine::World::CreationBatch batch(a.tw.world);
        // Centred on the person and spanning y from 0 to 2, so it overlaps at once without any
        // movement.
        TriggerBox(a.tw, "Killer", p.Position() + engine::Vec3(0, 1, 0), {3, 2, 3})
            .AddComponent<Vortanix::HumanKillerTrigger>();
    }
    p.health->Damage(100);  // the bullet
    a.tw.Step(2);           // then the killer volume
    // The third cause of death. HealthController::Kill has no guard and notifies again, so
    // handling death once is up to the enemy.
    p.health->Kill();
    EXPECT_TRUE(p.enemy->IsDead());
    EXPECT_EQ(wave.died, 1);
    EXPECT_EQ(wave.removed, 1);
    EXPECT_EQ(drops.moneyCalls, 1);
    EXPECT_EQ(drops.money, 2);
    EXPECT_LE(drops.health, 1);
    EXPECT_EQ(a.area->targetAreas[1].slots[slot].occupiedCount, 0);
    // Releasing a slot twice would push its count below zero.
    for (const auto& s : a.area->targetAreas[1].slots) EXPECT_GE(s.occupiedCount, 0);
    // The spies are locals declared after the arena and are destroyed before it, so the
    // registrations must go while the spies still exist.
    Vortanix::IWaveSpawner::Register(nullptr);
    Vortanix::ICollectableSpawner::Register(nullptr);
}

TEST(EnemyTest, WithoutSpawnersDeathIsQuietAndTheBodyGoesAfterItsDelay) {
    Arena a;
    Person p = a.Spawn({0, 0, -8});
    a.tw.Step();
    // A Ref turns false when its object is destroyed, whereas p.root would dangle.
    engine::Ref<engine::SceneObject> body(p.root);
    p.health->Kill();
    EXPECT_EQ(a.tw.ErrorCount(), 0);
    a.tw.StepSeconds(0.4);  // destroyAfterDeathTime is 0.5 s, then a 1 s sink
    EXPECT_TRUE(body);
    // 1.7 s in all, past the 0.5 s delay plus the 1 s sink.
    a.tw.StepSeconds(1.3);
    EXPECT_FALSE(body);
}

TEST(EnemyTest, CustomTriggerRelaysListedTagsAndDestroysOnExitOnly) {
    Arena a;
    engine::Ref<engine::SceneObject> volume;
    Vortanix::CustomTrigger* relay = nullptr;
    {
        engine::World::CreationBatch batch(a.tw.world);
        // Covers z from -7 to -5. Walking from -9 at 10 units a second, both are near -5.5 after
        // 0.35 s and near -1.5 after 0.75 s.
        auto& o = TriggerBox(a.tw, "Range", {0, 1, -6}, {4, 2, 2});
        relay = o.AddComponent<Vortanix::CustomTrigger>();
        relay->tags = {"Enemy"};
        relay->destroyOnExit = true;
        volume.Reset(&o);
    }
    std::vector<std::string> entered, left;
    relay->triggerEnter.AddListener([&](engine::SceneObject& o) { entered.push_back(o.Name()); });
    relay->triggerExit.AddListener([&](engine::SceneObject& o) { left.push_back(o.Name()); });
    Person p = a.Spawn({0, 0, -9});
    Person other = a.Spawn({1, 0, -9}, {0, 0, 1}, "Obstacle");
    // Separate names let the recorded lists show which of the two was relayed.
    p.root->SetName("Walker");
    other.root->SetName("Crate");
    p.enemy->MoveDummy(true);
    other.enemy->MoveDummy(true);
    a.tw.StepSeconds(0.35);  // both inside
    EXPECT_EQ(entered, std::vector<std::string>{"Walker"});
    EXPECT_TRUE(volume) << "destroyOnEnter is off";
    a.tw.StepSeconds(0.4);  // both out the far side
    EXPECT_EQ(left, std::vector<std::string>{"Walker"});
    // Leaving destroyed the volume, and `relay` with it, so that pointer must not be used from
    // here on.
    EXPECT_FALSE(volume);
}

}  // namespace
