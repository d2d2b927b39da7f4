// Kill, Complete and IsTweening by id and by target: which tweens they reach and in what order.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween_manager.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace engine::tween;

namespace {

struct LookupTest : ::testing::Test {
    vxtest::TestWorld tw;
    TweenManager& tm = tw.world.Service<TweenManager>();
    std::vector<std::string> completed;
    float value = 0;
    Tween Named(const std::string& name, float duration = 1) {
        return tm.To(value, 1.f, duration).OnComplete([this, name] { completed.push_back(name); });
    }
};

TEST_F(LookupTest, IdsAndTargetsSetLateOrChangedAreFoundUnderTheLatestOnly) {
    SceneObject& first = tw.Create("first");
    SceneObject& second = tw.Create("second");
    Tween late = Named("late");
    Tween renamed = Named("renamed").SetId("old");
    Tween moved = Named("moved").SetTarget(first);
    tw.Step(3);  // running for a while before their ids and targets change
    late.SetId("late");
    renamed.SetId("new");
    moved.SetTarget(second);

    EXPECT_FALSE(tm.IsTweening("old"));
    EXPECT_FALSE(tm.IsTweening(first));
    EXPECT_TRUE(tm.IsTweening("new"));
    EXPECT_TRUE(tm.IsTweening(second));
    EXPECT_EQ(tm.Complete("old"), 0);
    EXPECT_EQ(tm.Kill(first), 0);
    EXPECT_EQ(tm.Complete("late"), 1);
    EXPECT_EQ(tm.Complete("new"), 1);
    EXPECT_EQ(tm.Complete(second), 1);
    EXPECT_EQ(completed, (std::vector<std::string>{"late", "renamed", "moved"}));
    EXPECT_EQ(tm.ActiveCount(), 0u);
}

TEST_F(LookupTest, CallbacksRunInCreationOrderWhateverOrderIdsAndTargetsWereGivenIn) {
    SceneObject& o = tw.Create("o");
    std::vector<Tween> tweens;
    for (const char* name : {"a", "b", "c", "d"}) tweens.push_back(Named(name));
    for (int i : {3, 1, 0, 2}) tweens[i].SetId("group").SetTarget(o);

    EXPECT_EQ(tm.Complete("group"), 4);
    EXPECT_EQ(completed, (std::vector<std::string>{"a", "b", "c", "d"}));

    completed.clear();
    for (const char* name : {"e", "f", "g"}) tweens.push_back(Named(name));
    for (int i : {6, 4, 5}) tweens[i].SetTarget(o);
    EXPECT_EQ(tm.Kill(o, /*complete*/ true), 3);
    EXPECT_EQ(completed, (std::vector<std::string>{"e", "f", "g"}));
}

TEST_F(LookupTest, ACompleteReachingManyTweensRunsEachOnceInCreationOrder) {
    std::vector<Tween> tweens;
    for (int i = 0; i < 12; ++i) tweens.push_back(Named(std::to_string(i)));
    for (int i : {11, 3, 0, 7, 5, 9, 1, 10, 2, 8, 6, 4}) tweens[static_cast<std::size_t>(i)].SetId("many");
    tweens[2].OnComplete([&] {
        completed.push_back("2");
        tweens[9].Complete();  // reached before its turn: the outer Complete must skip it
        Named("late").SetId("many");
    });

    EXPECT_EQ(tm.Complete("many"), 11);
    EXPECT_EQ(completed, (std::vector<std::string>{"0", "1", "2", "9", "3", "4", "5", "6", "7", "8", "10", "11"}));
    EXPECT_TRUE(tm.IsTweening("many")) << "the one made meanwhile is left running";
}

TEST_F(LookupTest, TweensEndedOrMadeByCallbacksDuringACompleteAreLeftAlone) {
    Tween second;
    Tween madeMeanwhile;
    int nestedCount = -1;
    Named("first").SetId("g").OnComplete([&] {
        completed.push_back("first");
        second.Complete();  // ends it before the outer Complete reaches it: it must not run twice
        madeMeanwhile = Named("madeMeanwhile").SetId("g");
    });
    second = Named("second").SetId("g");
    Named("third").SetId("g").OnComplete([&] {
        completed.push_back("third");
        nestedCount = tm.Complete("g");  // "madeMeanwhile" is the one left running
    });

    EXPECT_EQ(tm.Complete("g"), 2);
    EXPECT_EQ(completed, (std::vector<std::string>{"first", "second", "third", "madeMeanwhile"}));
    EXPECT_EQ(nestedCount, 1);
    EXPECT_FALSE(madeMeanwhile.IsActive());
    tw.Step(90);
    EXPECT_EQ(completed.size(), 4u);
}

TEST_F(LookupTest, ATargetHandedOutAgainDoesNotReachTheTweensOfItsFormerUse) {
    SceneObject& o = tw.Create("pooled");
    Tween former = DoMove(o.GetTransform(), Vec3(5, 0, 0), 1);
    o.RenewHandle();  // what the pool does when it hands the object out again
    Tween current = DoScale(o.GetTransform(), 2.f, 1);
    EXPECT_FALSE(former.IsActive());
    EXPECT_EQ(DoComplete(o.GetTransform()), 1);
    EXPECT_EQ(o.GetTransform().LocalScale(), Vec3(2));
    EXPECT_EQ(o.GetTransform().Position(), Vec3(0));
}

TEST_F(LookupTest, EndedTweensAreLetGoOfByTheNextFrame) {
    SceneObject& o = tw.Create("o");
    struct Case {
        const char* how;
        std::function<Tween()> make;
        std::function<int()> end;
    };
    const Case cases[] = {
        {"kill by id", [&] { return Named("k").SetId("k"); }, [&] { return tm.Kill("k"); }},
        {"complete by target", [&] { return Named("t").SetTarget(o); }, [&] { return tm.Complete(o); }},
    };
    for (const Case& c : cases) {
        Tween tween = c.make();
        EXPECT_EQ(c.end(), 1) << c.how;
        EXPECT_FALSE(tm.IsTweening("k")) << c.how;
        EXPECT_FALSE(tm.IsTweening(o)) << c.how;
        tw.Step(1);
        // The manager must not keep finished tweens (and what their callbacks hold) alive.
        EXPECT_EQ(tween.Core(), nullptr) << c.how;
    }
}

TEST_F(LookupTest, PartsOfASequenceAreReachedThroughTheSequenceOnly) {
    SceneObject& o = tw.Create("o");
    Sequence seq = tm.NewSequence();
    seq.Append(Named("part").SetId("part").SetTarget(o));
    seq.SetId("seq");
    EXPECT_FALSE(tm.IsTweening("part"));
    EXPECT_EQ(tm.Kill("part"), 0);
    EXPECT_EQ(tm.Kill(o), 0);
    EXPECT_EQ(tm.Complete("seq"), 1);
    EXPECT_EQ(completed, (std::vector<std::string>{"part"}));
}

TEST_F(LookupTest, IdsAndTargetsComeBackExactlyAfterThousandsOfOthersHaveEnded) {
    // Lists emptied by ended tweens may be kept for reuse or swept away: either way an id or target
    // used again reaches exactly its running tweens, and lists still in use survive the sweeps.
    auto idOf = [](int i) { return i % 2 ? TweenId("n" + std::to_string(i)) : TweenId(i); };
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 1500; ++i) objects.push_back(&tw.Create("o" + std::to_string(i)));
    SceneObject& kept = tw.Create("kept");
    Named("kept", 5).SetId("kept").SetTarget(kept);
    constexpr int kMany = 3000;
    for (int i = 0; i < kMany; ++i) Named("short").SetId(idOf(i)).SetTarget(*objects[i % objects.size()]);
    for (int i = 0; i < kMany; ++i) EXPECT_EQ(tm.Kill(idOf(i)), 1) << i;
    tw.Step(1);  // the ended tweens are let go of, emptying their lists

    for (int i = 0; i < kMany; i += 7) Named("again").SetId(idOf(i));
    Named("again").SetTarget(*objects[3]);
    for (int i = 0; i < kMany; ++i) EXPECT_EQ(tm.IsTweening(idOf(i)), i % 7 == 0) << i;
    for (std::size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(tm.IsTweening(*objects[i]), i == 3) << i;
    EXPECT_EQ(tm.Complete(idOf(14)), 1);
    EXPECT_EQ(tm.Complete(*objects[3]), 1);
    EXPECT_EQ(tm.Complete("kept"), 1);
    EXPECT_EQ(tm.Kill(kept), 0) << "completed through its id";
    EXPECT_EQ(completed, (std::vector<std::string>{"again", "again", "kept"}));
}

TEST_F(LookupTest, LookupsAgreeWithTheHandlesThroughAMixOfChangesKillsAndEnds) {
    // Ids and targets moved around, tweens killed, completed and running out, targets handed out
    // again: after each operation, what Kill / Complete / IsTweening reach must be exactly the active
    // handles that carry that id or target.
    std::vector<SceneObject*> objects;
    for (int i = 0; i < 4; ++i) objects.push_back(&tw.Create("o" + std::to_string(i)));
    struct Made {
        Tween tween;
        int id = -1;      // index into kIds, -1: none
        int target = -1;  // index into objects, -1: none
    };
    const TweenId kIds[] = {"a", "b", 3};
    std::vector<Made> made;
    std::mt19937 random(11);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    auto expected = [&](int id, int target) {
        int n = 0;
        for (const Made& m : made)
            if (m.tween.IsActive() && ((id >= 0 && m.id == id) || (target >= 0 && m.target == target))) ++n;
        return n;
    };
    for (int round = 0; round < 400; ++round) {
        const int id = pick(3), target = pick(4);
        switch (pick(7)) {
            case 0: made.push_back({tm.To(value, 1.f, 0.05f * static_cast<float>(1 + pick(6)))}); break;
            case 1:
                if (!made.empty()) {
                    Made& m = made[static_cast<std::size_t>(pick(static_cast<int>(made.size())))];
                    m.tween.SetId(kIds[id]);
                    m.id = id;
                }
                break;
            case 2:
                if (!made.empty()) {
                    Made& m = made[static_cast<std::size_t>(pick(static_cast<int>(made.size())))];
                    m.tween.SetTarget(*objects[static_cast<std::size_t>(target)]);
                    m.target = target;
                }
                break;
            case 3: {
                const int want = expected(id, -1);
                EXPECT_EQ(pick(2) ? tm.Kill(kIds[id]) : tm.Complete(kIds[id]), want) << round;
                break;
            }
            case 4: {
                const int want = expected(-1, target);
                SceneObject& o = *objects[static_cast<std::size_t>(target)];
                EXPECT_EQ(pick(2) ? tm.Kill(o) : tm.Complete(o), want) << round;
                break;
            }
            case 5: objects[static_cast<std::size_t>(target)]->RenewHandle(); break;
            default: tw.Step(1 + pick(3)); break;
        }
        for (int i = 0; i < 3; ++i) EXPECT_EQ(tm.IsTweening(kIds[i]), expected(i, -1) > 0) << round;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(tm.IsTweening(*objects[static_cast<std::size_t>(i)]), expected(-1, i) > 0) << round;
    }
}

}  // namespace
