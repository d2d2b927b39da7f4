// The shipped people: each template comes out of the pool whole, its strike animation hits the car at
// the clip's hit time (so damage per second follows the clip), and the horde scene brings every kind
// in and onto the car.
#include <cmath>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/pool/object_pool.h"
#include "engine/scene/scene_manager.h"
#include "game/enemies/base/out_of_play_remover.h"
#include "game/vehicle/persistant_data.h"
#include "tests/game/enemies/people_fixture.h"

namespace {

constexpr int kHordeScene = 3;

struct Kind {
    const char* templ;
    float strikeDamage;
    float animatorSpeed;
};
// Clip facts: the strike loops every 0.8 s and lands 0.42 s in (scripts/person_content.py).
constexpr float kStrikeLength = 0.8f, kStrikeHit = 0.42f;

class PeopleContentTest : public ::testing::TestWithParam<Kind> {};

TEST_P(PeopleContentTest, TemplateIsWholeAndItsStrikeHitsAtTheClipsHitTime) {
    const Kind kind = GetParam();
    enemytest::Arena a;
    a.tw.Step();
    auto& pool = a.tw.world.Service<engine::pool::ObjectPool>();
    // Two units right of the car: inside every kind's reach, so it strikes from its first frame.
    engine::SceneObject* o = pool.Spawn({kind.templ}, {2, 0, 0}, engine::math::LookRotation({-1, 0, 0}));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(a.tw.ErrorCount(), 0);
    EXPECT_EQ(o->Tag(), "Enemy");
    auto* ai = o->GetComponent<Vortanix::HumanAI>();
    auto* animator = o->GetComponent<engine::animation::Animator>();
    ASSERT_TRUE(ai && animator && o->GetComponent<Vortanix::Enemy>() && o->GetComponent<Vortanix::HealthController>());
    EXPECT_FLOAT_EQ(ai->strikeDamage, kind.strikeDamage);
    EXPECT_EQ(ai->ragdollColliders.size(), 6u);
    for (const auto& c : ai->ragdollColliders) EXPECT_FALSE(c->Enabled());
    o->GetComponent<engine::navigation::NavAgent>()->SetEnabled(false);  // it stands and swings

    std::vector<double> hits;
    float health = a.carHealth->health;
    double struck = -1;
    for (int frame = 0; frame < 200; ++frame) {
        a.tw.Step();
        const double now = a.tw.world.GetTime().GameTimeExact();
        if (struck < 0 && ai->IsStriking()) struck = now;
        if (a.carHealth->health < health) {
            EXPECT_NEAR(health - a.carHealth->health, kind.strikeDamage, 1e-4);
            hits.push_back(now);
            health = a.carHealth->health;
        }
    }
    ASSERT_GE(struck, 0);
    EXPECT_EQ(animator->GetLayerWeight(1), 1);
    ASSERT_GE(hits.size(), 3u);
    const double period = kStrikeLength / kind.animatorSpeed;
    const double frame = vxtest::TestWorld::kFrame;
    EXPECT_NEAR(hits[0] - struck, kStrikeHit / kind.animatorSpeed, 2.5 * frame);
    for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_NEAR(hits[i] - hits[i - 1], period, 1.5 * frame) << i;
}

INSTANTIATE_TEST_SUITE_P(People, PeopleContentTest,
                         ::testing::Values(Kind{"templates/people/walker.json", 2, 1.0f},
                                           Kind{"templates/people/runner.json", 1, 1.15f},
                                           Kind{"templates/people/brute.json", 6, 0.85f}),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             std::string name = info.param.templ;
                             return name.substr(name.rfind('/') + 1, name.rfind('.') - name.rfind('/') - 1);
                         });

// A person pushed back over a wall after its walk-in is on its normal layer, and its agent cannot
// bring it in again: the arena's rectangle counts it as outside, so it cannot hold its wave for ever.
TEST(PeopleOutOfPlayTest, APersonLeftOutsideTheArenaIsCountedAndRemovedButOneWalkingInStays) {
    enemytest::Arena a;
    enemytest::WaveSpy wave;
    enemytest::CollectableSpy drops;
    Vortanix::IWaveSpawner::Register(&wave);
    Vortanix::ICollectableSpawner::Register(&drops);
    a.tw.Step();
    auto& pool = a.tw.world.Service<engine::pool::ObjectPool>();
    engine::SceneObject* stuck = pool.Spawn({"templates/people/walker.json"}, {15, 0, 0},
                                            engine::math::LookRotation({-1, 0, 0}));
    engine::SceneObject* walking = pool.Spawn({"templates/people/walker.json"}, {0, 0, -13},
                                              engine::math::LookRotation({0, 0, 1}));
    ASSERT_TRUE(stuck && walking);
    float limit = 0;
    for (auto* o : {stuck, walking}) {
        auto* remover = o->GetComponent<Vortanix::OutOfPlayRemover>();
        ASSERT_NE(remover, nullptr) << "on the shipped template";
        EXPECT_GT(remover->arenaHalfExtents.x, 0);
        // The test floor is smaller than the arena: the same rule on a smaller rectangle.
        remover->arenaHalfExtents = {10, 10};
        limit = remover->maxOutsideTime;
    }
    EXPECT_NE(stuck->Layer(), engine::Layers::NameToLayer("Outsider")) << "its walk-in is over";
    stuck->GetComponent<engine::navigation::NavAgent>()->SetEnabled(false);  // wedged behind the wall

    a.tw.StepSeconds(limit - 0.5f);
    EXPECT_TRUE(stuck->ActiveSelf()) << "not before its time is up";
    EXPECT_EQ(wave.died, 0);
    a.tw.StepSeconds(1);
    EXPECT_FALSE(stuck->ActiveSelf()) << "back in the pool";
    EXPECT_TRUE(walking->ActiveSelf()) << "it walked in toward the car and stays";
    EXPECT_LT(std::abs(walking->GetTransform().Position().z), 10);
    EXPECT_EQ(wave.died, 1) << "counted, so its wave can end";
    EXPECT_EQ(wave.removed, 1);
    EXPECT_EQ(drops.moneyCalls + drops.health + drops.magnets, 0);
    EXPECT_TRUE(
        a.tw.log->HasContaining(engine::LogLevel::Info, "stayed outside the arena too long; removed without reward"));
    Vortanix::IWaveSpawner::Register(nullptr);
    Vortanix::ICollectableSpawner::Register(nullptr);
}

TEST(HordeSceneTest, EveryKindWalksInAndTheCarGetsHit) {
    vxtest::TestWorld tw;
    // A player who has played before: the game the scene starts reads the persistent record.
    Vortanix::PersistantData().Save();
    tw.world.Service<engine::SceneManager>().LoadSceneNow(kHordeScene);
    tw.StepSeconds(12);
    EXPECT_EQ(tw.ErrorCount(), 0);
    int alive = 0, inside = 0, dummies = 0;
    std::set<std::string> kinds;
    for (auto* enemy : tw.world.FindAll<Vortanix::Enemy>()) {
        auto* human = enemy->Owner().GetComponent<Vortanix::HumanAI>();
        if (enemy->IsDead() || !human) continue;  // people only: the scene's hostile cars have their own test
        ++alive;
        kinds.insert(enemy->Owner().Name());
        const engine::Vec3 p = enemy->Owner().GetTransform().Position();
        if (std::abs(p.x) < 24 && std::abs(p.z) < 28) ++inside;
        if (human->movingDummy) ++dummies;
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"brute", "runner", "walker"}));
    EXPECT_GT(alive, 50);
    EXPECT_GT(inside, alive * 3 / 4) << "they came in over the walls";
    EXPECT_LT(dummies, alive / 4) << "and switched to the agent at the restore volumes";
    auto* player = Vortanix::PlayerController::Instance();
    ASSERT_NE(player, nullptr);
    // The car's Rifle holds the first of them off for a while; the horde gets through in the end.
    tw.StepSeconds(10);
    EXPECT_LT(player->Health()->health, player->Health()->InitialHealth());
}

}  // namespace
