/*
 * Checks the rules of HealthController: which notifications fire and in what order, how damage,
 * healing and changes of the maximum combine, and how regeneration and poison follow time. Tests
 * create units with Make in the fixture's own world, attach a HealthLog where notifications
 * matter, then call the controller or step the world. Each log entry joins a name and a value, so
 * one vector comparison covers presence, order and argument.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemies/health/health_controller.h"
#include "tests/support/test_world.h"

using Vortanix::HealthController;

namespace {

/// Records every notification of a controller, in order.
struct HealthLog {
    // The listeners capture `this`, so a log must stay at its address and no notification may fire
    // after it is gone. Two pairs of names differ just in the case of their first letter: the
    // lower-case ones are events with listeners, the upper-case ones are signals.
    std::vector<std::string> calls;
    explicit HealthLog(HealthController& h) {
        h.onHealthChanged.AddListener([this](float r) { calls.push_back("onHealthChanged " + Fmt(r)); });
        h.onKilled.AddListener([this] { calls.push_back("onKilled"); });
        h.OnHealthChanged.Connect([this](float r) { calls.push_back("OnHealthChanged " + Fmt(r)); });
        h.OnDamage.Connect([this] { calls.push_back("OnDamage"); });
        h.OnDamageParam.Connect([this](float d) { calls.push_back("OnDamageParam " + Fmt(d)); });
        h.OnKilled.Connect([this] { calls.push_back("OnKilled"); });
    }
    static std::string Fmt(float v) {
        char buf[32];
        // %g drops trailing zeros and keeps six significant digits, so 25 prints as "25" and float
        // noise in 0.55 does not reach the comparison.
        std::snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
};

class HealthTest : public ::testing::Test {
protected:
    HealthController& Make(float health) {
        auto& o = tw.Create("unit");
        // The batch holds back the hooks until health is set, so the controller starts from the
        // given value and not from its default.
        engine::World::CreationBatch batch(tw.world);
        auto* h = o.AddComponent<HealthController>();
        h->health = health;
        return *h;
    }
    vxtest::TestWorld tw;
};

TEST_F(HealthTest, NonLethalDamageNotifiesInOrder) {
    auto& h = Make(100);
    HealthLog log(h);
    h.Damage(25);
    EXPECT_FLOAT_EQ(h.health, 75);
    // The health notifications carry the ratio, 75 / 100 = 0.75, while OnDamageParam carries the
    // raw 25.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"onHealthChanged 0.75", "OnHealthChanged 0.75", "OnDamage",
                                                   "OnDamageParam 25"}));
}

TEST_F(HealthTest, LethalDamageFiresOnlyTheKillNotificationsAndLeavesZero) {
    auto& h = Make(100);
    HealthLog log(h);
    h.Damage(150);
    // 150 against 100 stops at zero instead of going to -50. OnDamage and OnDamageParam are absent
    // from the list below, so whatever listens to those sees no lethal hit.
    EXPECT_EQ(h.health, 0);
    EXPECT_TRUE(h.IsDead());
    EXPECT_EQ(log.calls, (std::vector<std::string>{"onHealthChanged 0", "onKilled", "OnHealthChanged 0", "OnKilled"}));
    log.calls.clear();
    h.Damage(10);  // dead: ignored entirely
    EXPECT_TRUE(log.calls.empty());
    h.Kill();  // no guard: fires again
    EXPECT_EQ(log.calls.size(), 4u);
}

TEST_F(HealthTest, BypassTakesTheDamageButNotOnceDead) {
    auto& h = Make(100);
    HealthLog log(h);
    float diverted = 0;
    auto c = h.DamageBypass.Connect([&](float d) { diverted += d; });
    h.Damage(25);
    EXPECT_FLOAT_EQ(diverted, 25);
    EXPECT_FLOAT_EQ(h.health, 100);
    EXPECT_TRUE(log.calls.empty());
    h.Kill();
    h.Damage(10);
    // Still 25: the check for death comes before the bypass, so the 10 reaches neither.
    EXPECT_FLOAT_EQ(diverted, 25);
    // The handler refers to the local `diverted`, so it is disconnected before that goes out of
    // scope.
    c.Disconnect();
}

TEST_F(HealthTest, HealingAndMaximumRules) {
    struct Case {
        const char* what;
        float start;
        std::function<void(HealthController&)> act;
        float health, maximum;
    };
    // Restoring 50 on top of 70 is cut at 100. An increase of 1.5 counts as 1 and adds the whole
    // maximum to both values: 60 becomes 160 and 100 becomes 200. The factor works on current
    // health, 30 * 2 = 60, and that result also becomes the maximum.
    std::vector<Case> cases = {
        {"restore stops at the maximum", 100, [](HealthController& h) { h.Damage(30); h.Restore(50); }, 100, 100},
        {"restore revives a dead one", 100, [](HealthController& h) { h.Kill(); h.Restore(10); }, 10, 100},
        {"revive", 100, [](HealthController& h) { h.Damage(60); h.Revive(); }, 100, 100},
        {"increase above one acts as one", 100, [](HealthController& h) { h.Damage(40); h.IncreaseHealth(1.5f); }, 160, 200},
        {"negative increase changes nothing", 100, [](HealthController& h) { h.IncreaseHealth(-0.2f); }, 100, 100},
        {"factor makes a new maximum", 100, [](HealthController& h) { h.Damage(70); h.FactorHealth(2); }, 60, 60},
    };
    for (auto& c : cases) {
        auto& h = Make(c.start);
        c.act(h);
        EXPECT_FLOAT_EQ(h.health, c.health) << c.what;
        EXPECT_FLOAT_EQ(h.InitialHealth(), c.maximum) << c.what;
    }
}

TEST_F(HealthTest, IncreaseAndFactorFireOnlyTheSerializedEvent) {
    auto& h = Make(100);
    HealthLog log(h);
    h.IncreaseHealth(-0.2f);
    h.FactorHealth(2);
    // Both report a ratio of 1: the refused increase leaves 100 of 100, and the factor gives 200
    // of 200.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"onHealthChanged 1", "onHealthChanged 1"}));
    h.IncreaseHealthRegen(0.7f);
    h.IncreaseHealthRegen(0.7f);
    // 0.7 twice would be 1.4; the share is capped at 1.
    EXPECT_FLOAT_EQ(h.healthRegenPercent, 1.f);
}

TEST_F(HealthTest, RegenerationTicksWhenMoreThanThePeriodHasPassed) {
    auto& h = Make(100);
    h.healthRegenPeriod = 10;
    h.healthRegenPercent = 0.05f;
    h.Damage(50);
    HealthLog log(h);
    tw.StepSeconds(9.9);
    EXPECT_FLOAT_EQ(h.health, 50);
    tw.StepSeconds(0.2);
    // One tick adds 5 percent of the maximum of 100, so 50 becomes 55 once 10.1 s have passed.
    EXPECT_FLOAT_EQ(h.health, 55);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"onHealthChanged 0.55"}));
    h.Restore(100);
    tw.StepSeconds(10.1);
    EXPECT_FLOAT_EQ(h.health, 100);  // never past the maximum
}

TEST_F(HealthTest, PoisonDealsRateTimesTimeAndASecondPoisonReplacesTheFirst) {
    for (double frame : {1.0 / 30.0, 1.0 / 60.0, 1.0 / 144.0}) {
        auto& h = Make(100);
        h.GivePoison(20, 2);
        tw.StepSeconds(3.0, frame);
        // 20 a second for 2 s takes 40 from 100, at each of the three frame lengths. The tolerance
        // of 0.8 is 0.04 s of poison.
        EXPECT_NEAR(h.health, 60, 0.8) << frame;
    }
    auto& h = Make(100);
    h.GivePoison(50, 10);
    tw.StepSeconds(0.5);
    float afterFirst = h.health;
    h.GivePoison(2, 1);
    tw.StepSeconds(2);
    // The second poison deals 2 a second for 1 s. Had the first kept running at 50 a second, the
    // loss would be far larger.
    EXPECT_NEAR(afterFirst - h.health, 2, 0.2);
}

TEST_F(HealthTest, HealthTextAndTargetPosition) {
    auto& h = Make(100);
    h.Damage(25);
    EXPECT_EQ(h.GetHealthString(), "75/100");
    h.shootOffset = {0, 1, 0};
    h.Owner().GetTransform().SetPosition({2, 0, 3});
    h.Owner().GetTransform().SetEulerAngles({0, 90, 0});  // the offset does not turn with the object
    EXPECT_EQ(h.GetTargetPosition(), engine::Vec3(2, 1, 3));
}

}  // namespace
