// Pick-ups on a car standing at the origin: the drop rule through the spawner, the collection leap and
// flight with the effect only on arrival, the pool's recycling, magnets, and the money counters.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/random.h"
#include "engine/input/input_system.h"
#include "engine/ui/text.h"
#include "game/core/game_manager.h"
#include "game/economy/cheats/god_manager.h"
#include "game/economy/collectables/count_up_text.h"
#include "game/economy/collectables/iwave_counts.h"
#include "game/economy/collectables/money_earn_punch.h"
#include "game/economy/collectables/total_money_counter.h"
#include "game/economy/economy_report.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/base/iai_agent.h"
#include "tests/game/economy/economy_fixture.h"

namespace economy_test {
namespace {

using Vortanix::EconomyReport;

/// A brain that stands still, so an Enemy can die without a walker behind it.
class StillBrain : public engine::Component, public Vortanix::IAIAgent {
public:
    void SetTarget(Vec3) override {}
    void ClearTarget() override {}
    void OnTargetDeath() override {}
    void Destroy() override {}
    void MoveDummy(bool) override {}
};

/// Stands in for the wave spawner's counts.
class WaveCounts : public engine::Component, public Vortanix::IWaveCounts {
public:
    int dead = 42;
    int TotalDeadCount() const override { return dead; }
    int WaveIndex() const override { return 7; }
};

class CollectablesTest : public EconomyTest {
protected:
    int Live(const TemplateRef& templ) {
        int n = 0;
        tw.world.ForEachObject([&](SceneObject& o) { n += o.ActiveInHierarchy() && o.Name() == templ.path; });
        return n;
    }
};

struct DropCase {
    float luck;
    double coinsPerDeath;  ///< draws of 1 and 2, each scaled by (luck + 1) and rounded half to even
    double dropChance;     ///< 0.5 x (luck + 1), at most 1
};

TEST(CollectableDropTest, EnemyDropsFollowTheRewardRangeAndLuck) {
    for (const DropCase& c :
         {DropCase{0, 1.5, 0.5}, DropCase{0.1f, 1.5, 0.55}, DropCase{0.5f, 2.5, 0.75}, DropCase{1, 3, 1}}) {
        vxtest::TestWorld w;  // a fresh world per case, seeded alike
        w.world.Service<engine::pool::ObjectPool>().SetFactory(
            [](engine::World& world, const TemplateRef& t, Vec3 p, engine::Quat r, engine::Transform* parent) {
                engine::World::CreationBatch batch(world);
                SceneObject& o = world.CreateObject(t.path, parent);
                o.GetTransform().SetPositionAndRotation(p, r);
                if (t.path == "coin") o.AddComponent<Vortanix::MoneyCollectable>();
                if (t.path == "health") o.AddComponent<Vortanix::LifeCollectable>();
                if (t.path == "magnet") o.AddComponent<Vortanix::MagnetCollectable>();
                return &o;
            });
        constexpr int kDeaths = 800;
        std::vector<Vortanix::HealthController*> units;
        {
            engine::World::CreationBatch batch(w.world);
            auto* player = w.Create("car").AddComponent<Vortanix::PlayerController>();
            player->luck = c.luck;
            auto* spawner = w.Create("spawner").AddComponent<Vortanix::CollectableSpawner>();
            spawner->moneyTemplate = {"coin"};
            spawner->healthTemplate = {"health"};
            spawner->magnetTemplate = {"magnet"};
            for (int i = 0; i < kDeaths; ++i) {
                SceneObject& u = w.Create("unit");
                units.push_back(u.AddComponent<Vortanix::HealthController>());
                u.AddComponent<StillBrain>();
                u.AddComponent<Vortanix::Enemy>();
            }
        }
        w.Step();
        for (auto* h : units) h->Kill();
        int coins = 0, packs = 0, magnets = 0;
        w.world.ForEachObject([&](SceneObject& o) {
            coins += o.Name() == "coin";
            packs += o.Name() == "health";
            magnets += o.Name() == "magnet";
        });
        EXPECT_NEAR(coins / double(kDeaths), c.coinsPerDeath, 0.08) << "luck " << c.luck;
        EXPECT_NEAR(packs / double(kDeaths), c.dropChance, 0.05) << "luck " << c.luck;
        EXPECT_NEAR(magnets / double(kDeaths), c.dropChance, 0.05) << "luck " << c.luck;
        float value = 0;
        for (auto* pack : w.world.FindAll<Vortanix::LifeCollectable>()) value = std::max(value, pack->lifeValue);
        EXPECT_LE(value, 15.f) << "health values come from the enemy's range";
    }
}

TEST_F(CollectablesTest, SpawnedPickUpsHopOutAndSettleBelowHalfAUnit) {
    MakeCar({30, 0, 30});
    auto* spawner = MakeSpawner();
    Step();
    spawner->SpawnMoney({0, 0, 0}, 3, 4);
    spawner->SpawnHealth({0, 0, 0}, 12);
    auto coins = tw.world.FindAll<Vortanix::MoneyCollectable>();
    ASSERT_EQ(coins.size(), 3u);
    EXPECT_EQ(coins[0]->value, 4);
    EXPECT_EQ(tw.world.FindAll<Vortanix::LifeCollectable>()[0]->lifeValue, 12);
    StepSeconds(0.5);
    for (auto* coin : coins) {
        EXPECT_GT(coin->GetTransform().Position().y, 4.f) << "hopped up by spawnRandomMovement";
        EXPECT_LE(std::abs(coin->GetTransform().Position().x), 5.f);
    }
    StepSeconds(1);
    for (auto* coin : coins) {
        const float y = coin->GetTransform().Position().y;
        EXPECT_LE(y, 0.5f);
        EXPECT_GE(y, 0.f);
    }
}

TEST_F(CollectablesTest, CoinCreditsOnceAndOnlyWhenItReachesTheCar) {
    MakeCar();
    Step();
    auto* coin = Take<Vortanix::MoneyCollectable>(kCoin, {6, 0, 0});
    coin->value = 7;
    coin->Collect();
    coin->Collect();  // touched twice: the second is ignored
    StepSeconds(0.2);
    EXPECT_EQ(core->GameMoney(), 0) << "nothing while it leaps";
    EXPECT_GT(coin->Owner().GetTransform().LocalScale().x, 0.5f);
    StepSeconds(0.4);
    EXPECT_EQ(core->GameMoney(), 7) << "credited on arrival";
    EXPECT_FALSE(coin->Owner().ActiveInHierarchy()) << "back in the pool";
    coin->Collect();
    StepSeconds(1);
    EXPECT_EQ(core->GameMoney(), 7) << "never twice";
    EXPECT_EQ(EconomyReport::Of(tw.world).Collected(EconomyReport::Kind::Coin), 1);
}

TEST_F(CollectablesTest, CoinDespawnedInFlightCreditsNothingAndItsNextLifeOnlyItsNewValue) {
    MakeCar();
    Step();
    auto* coin = Take<Vortanix::MoneyCollectable>(kCoin, {8, 0, 0});
    coin->value = 5;
    coin->Collect();
    StepSeconds(0.25);
    Pool().Despawn(coin->Owner());
    StepSeconds(1);
    EXPECT_EQ(core->GameMoney(), 0);
    auto* again = Take<Vortanix::MoneyCollectable>(kCoin, {8, 0, 0});
    ASSERT_EQ(again, coin) << "the same copy, recycled";
    EXPECT_FALSE(again->isCollected);
    EXPECT_EQ(again->Owner().GetTransform().LocalScale(), again->OriginalScale());
    again->value = 3;
    again->Collect();
    StepSeconds(1);
    EXPECT_EQ(core->GameMoney(), 3);
}

TEST_F(CollectablesTest, TheCarsVolumeCollectsWhatItTouchesAndHealthPacksHeal) {
    auto* player = MakeCar();
    player->Health()->health = 50;
    Step();
    auto* pack = Take<Vortanix::LifeCollectable>(kHealth, {1, 0, 0});
    pack->lifeValue = 20;
    auto* far = Take<Vortanix::MoneyCollectable>(kCoin, {12, 0, 0});
    Step(2);
    EXPECT_TRUE(pack->isCollected) << "inside the volume";
    EXPECT_FALSE(far->isCollected);
    StepSeconds(1);
    EXPECT_FLOAT_EQ(player->Health()->health, 70);

    auto* late = Take<Vortanix::LifeCollectable>(kHealth, {6, 0, 0});
    late->Collect();
    player->Health()->Kill();
    StepSeconds(1);
    EXPECT_FALSE(late->Owner().ActiveInHierarchy()) << "it arrived";
    EXPECT_TRUE(player->Health()->IsDead()) << "a pack never brings a dead car back";
}

TEST_F(CollectablesTest, MagnetPullsMoneyAndHealthButNotMagnetsAndGoesBackOnce) {
    MakeCar();
    Step();
    auto* coin = Take<Vortanix::MoneyCollectable>(kCoin, {40, 0, 40});  // far beyond any range
    coin->value = 2;
    auto* pack = Take<Vortanix::LifeCollectable>(kHealth, {-40, 0, 10});
    auto* other = Take<Vortanix::MagnetCollectable>(kMagnet, {30, 0, -30});
    auto* magnet = Take<Vortanix::MagnetCollectable>(kMagnet, {20, 0, 0});
    magnet->followTime = 1;
    int finished = 0;
    magnet->OnDestroyed.Connect([&] { ++finished; });
    magnet->Collect();
    magnet->Collect();  // a second contact: another sweep and another hover, still one return
    EXPECT_TRUE(coin->isCollected) << "useRange unset: everything in the scene";
    EXPECT_TRUE(pack->isCollected);
    EXPECT_TRUE(other->Owner().ActiveInHierarchy());
    StepSeconds(0.5);
    EXPECT_GT(magnet->GetTransform().Position().y, 2.f) << "hovering toward upOffset above the car";
    StepSeconds(0.7);
    EXPECT_FALSE(magnet->Owner().ActiveInHierarchy());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Pool().FreeCount(kMagnet), 1u);
    // Handed out again, the old hover's shrink must not send the new life back.
    auto* reused = Take<Vortanix::MagnetCollectable>(kMagnet, {25, 0, 0});
    EXPECT_EQ(reused, magnet);
    StepSeconds(1.5);
    EXPECT_TRUE(reused->Owner().ActiveInHierarchy());
    EXPECT_EQ(finished, 1);
    StepSeconds(3);
    EXPECT_EQ(core->GameMoney(), 2) << "the pulled coin arrived";
    EXPECT_EQ(EconomyReport::Of(tw.world).Collected(EconomyReport::Kind::Magnet), 1);
}

TEST_F(CollectablesTest, MagnetWithRangeSweepsOnlyItsLayerNearby) {
    MakeCar({0, 0, -30});
    Step();
    auto* magnet = Take<Vortanix::MagnetCollectable>(kMagnet, {0, 0, 0});
    magnet->useRange = true;
    magnet->magnetRange = 5;
    auto* near = Take<Vortanix::MoneyCollectable>(kCoin, {3, 0, 0});
    auto* off = Take<Vortanix::MoneyCollectable>(kCoin, {-3, 0, 0});
    off->Owner().SetLayer(0);
    auto* distant = Take<Vortanix::MoneyCollectable>(kCoin, {9, 0, 0});
    Step();
    magnet->Collect();
    EXPECT_TRUE(near->isCollected);
    EXPECT_FALSE(off->isCollected) << "not on collectableLayer";
    EXPECT_FALSE(distant->isCollected);
}

TEST_F(CollectablesTest, MagnetWithoutACarLogsAndGoesAway) {
    Step();
    auto* magnet = Take<Vortanix::MagnetCollectable>(kMagnet, {0, 0, 0});
    magnet->Collect();
    EXPECT_TRUE(tw.HasError("No player found"));
    EXPECT_FALSE(magnet->Owner().ActiveInHierarchy());
}

TEST_F(CollectablesTest, TotalMoneyGrowsWithEarningsOnly) {
    core->EarnMoney(50);
    Store().SetFloat("TotalMoney", 50);
    Step();
    for (int launch = 0; launch < 2; ++launch) {
        // A counter made with money already held (each launch, each scene) counts none of it again.
        engine::SceneObject& o = tw.Create("total");
        auto* counter = o.AddComponent<Vortanix::TotalMoneyCounter>();
        EXPECT_EQ(counter->TotalMoney(), 50) << "launch " << launch;
        tw.world.DestroyNow(o);
    }
    auto* counter = tw.Create("total").AddComponent<Vortanix::TotalMoneyCounter>();
    core->EarnMoney(30);
    EXPECT_EQ(counter->TotalMoney(), 80);
    EXPECT_TRUE(core->SpendMoney(60));
    EXPECT_EQ(counter->TotalMoney(), 80);
    core->EarnMoney(5);
    EXPECT_EQ(counter->TotalMoney(), 85);
}

TEST_F(CollectablesTest, MoneyPunchOnlyOnRises) {
    core->EarnMoney(10);
    engine::SceneObject& label = tw.Create("money");
    auto* punch = label.AddComponent<Vortanix::MoneyEarnPunch>();
    punch->punchScale = 0.5f;
    EXPECT_EQ(punch->previousMoney, 10);
    Step();
    core->SpendMoney(5);
    Step(3);
    EXPECT_EQ(label.GetTransform().LocalScale(), Vec3(1));
    core->EarnMoney(5);
    float largest = 1;
    for (int i = 0; i < 10; ++i) {
        Step();
        largest = std::max(largest, label.GetTransform().LocalScale().x);
    }
    EXPECT_GT(largest, 1.1f);
    StepSeconds(0.6);
    EXPECT_NEAR(label.GetTransform().LocalScale().x, 1, 1e-4);
}

TEST_F(CollectablesTest, CountUpReachesTheTotalExactlyAndRunsWhilePaused) {
    Store().SetFloat("TotalMoney", 123.9f);
    tw.Create("total").AddComponent<Vortanix::TotalMoneyCounter>();
    tw.world.GetTime().SetTimeScale(0);
    Vortanix::CountUpText* text = nullptr;
    {
        engine::World::CreationBatch batch(tw.world);
        SceneObject& o = tw.Create("count");
        o.AddComponent<engine::ui::Text>();
        text = o.AddComponent<Vortanix::CountUpText>();
        text->type = Vortanix::CountUpText::TotalMoneyEarned;
        text->totalCountUpTime = 0.5f;
    }
    auto shown = [&] { return text->Display()->text; };
    Step(10);
    const int midway = std::stoi(shown());
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 123);
    Step(30);
    EXPECT_EQ(shown(), "123");
}

}  // namespace
}  // namespace economy_test

namespace economy_test {
namespace {

TEST_F(CollectablesTest, CountUpOfWaveCountsNeedsTheWaveSpawner) {
    auto make = [&](Vortanix::CountUpText::Types type) {
        engine::World::CreationBatch batch(tw.world);
        SceneObject& o = tw.Create("count");
        o.AddComponent<engine::ui::Text>()->text = "-";
        auto* text = o.AddComponent<Vortanix::CountUpText>();
        text->type = type;
        text->totalCountUpTime = 0.2f;
        return text;
    };
    auto* before = make(Vortanix::CountUpText::EnemyKilled);
    Step(20);
    EXPECT_EQ(before->GetComponent<engine::ui::Text>()->text, "-") << "no source, nothing new shown";
    tw.Create("waves").AddComponent<WaveCounts>();
    auto* kills = make(Vortanix::CountUpText::EnemyKilled);
    auto* waves = make(Vortanix::CountUpText::WaveCount);
    Step(20);
    EXPECT_EQ(kills->GetComponent<engine::ui::Text>()->text, "42");
    EXPECT_EQ(waves->GetComponent<engine::ui::Text>()->text, "7");

    // Shown again later, it counts to the value of that moment.
    kills->Owner().SetActive(false);
    tw.world.FindFirst<WaveCounts>()->dead = 50;
    kills->Owner().SetActive(true);
    Step(20);
    EXPECT_EQ(kills->GetComponent<engine::ui::Text>()->text, "50");
}

}  // namespace
}  // namespace economy_test

namespace economy_test {
namespace {

// The developer cheats: K kills every live enemy through its health, M adds the hack money to the
// level money; with no god manager the guns' switch reads off.
TEST(GodManagerTest, KeysKillEveryEnemyAndAddMoney) {
    vxtest::TestWorld w;
    EXPECT_FALSE(Vortanix::GodManager::NoGuns());
    std::vector<Vortanix::HealthController*> units;
    Vortanix::GodManager* god = nullptr;
    Core::Managers::GameManager* game = nullptr;
    {
        engine::World::CreationBatch batch(w.world);
        game = w.Create("game").AddComponent<Core::Managers::GameManager>();
        god = w.Create("god").AddComponent<Vortanix::GodManager>();
        god->hackMoney = 250;
        god->noGuns = true;
        for (int i = 0; i < 3; ++i) {
            SceneObject& u = w.Create("unit");
            units.push_back(u.AddComponent<Vortanix::HealthController>());
            u.AddComponent<StillBrain>();
            u.AddComponent<Vortanix::Enemy>();
        }
    }
    w.Step();
    EXPECT_TRUE(Vortanix::GodManager::NoGuns());
    auto& input = w.world.Service<engine::input::InputSystem>();
    input.requireTouchComponent = false;
    const float before = game->LevelMoney();
    input.InjectKey("M", true);
    w.Step();
    EXPECT_FLOAT_EQ(game->LevelMoney(), before + 250);
    input.InjectKey("M", false);
    input.InjectKey("K", true);
    w.Step();
    for (auto* h : units) EXPECT_TRUE(h->IsDead());
}

}  // namespace
}  // namespace economy_test
