#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/assets/asset_database.h"
#include "engine/core/paths.h"

using namespace vxtest;
using Managers::LevelManager;

namespace {

struct LevelFixture : CoreFixture {
    LevelManager* levels = nullptr;
    std::vector<std::shared_ptr<const LevelData>> abc = {MakeLevel("A"), MakeLevel("B"), MakeLevel("C")};
    int loadedEvents = 0;
    engine::ScopedConnection counter;

    void Start(std::vector<std::shared_ptr<const LevelData>> list, std::vector<std::shared_ptr<const LevelData>> all = {}) {
        AddManagers();
        counter = actions->OnNewLevelLoaded.Connect([this] { ++loadedEvents; });
        auto& o = tw.Create("LevelManager");
        engine::World::CreationBatch batch(tw.world);
        levels = o.AddComponent<LevelManager>();
        levels->Levels = std::move(list);
        levels->AllLevels = std::move(all);
    }
    std::string Active() const { return levels->ActiveLevelData() ? levels->ActiveLevelData()->name : "<none>"; }
    /// Ends the running game and moves the counter, as the end screen does.
    void Advance(bool win) {
        if (core->IsGameStarted()) win ? core->WinGame() : core->LostGame();
        win ? core->IncreaseLevel() : core->ReloadLevel();
        tw.Step(2);
    }
};

/// Levels with real content: the level files and templates of tests/fixtures/levels.
struct ContentLevels {
    struct AssetsFolder {
        std::string previous = engine::Paths::AssetsFolder();
        AssetsFolder() { engine::Paths::SetAssetsFolder(std::string(VX_FIXTURES) + "/levels"); }
        ~AssetsFolder() { engine::Paths::SetAssetsFolder(previous); }
    } assets;  // first: the world reads its project file from there
    LevelFixture f;

    std::shared_ptr<const LevelData> Level(const std::string& name) {
        return f.tw.world.Service<engine::AssetDatabase>().Load<LevelData>("data/levels/" + name + ".json");
    }
    /// Names of the level manager's children, each followed by its own children's names.
    std::vector<std::string> Content() const {
        std::vector<std::string> names;
        for (engine::Transform* c : f.levels->GetTransform().Children()) {
            names.push_back(c->Owner().Name());
            for (engine::Transform* g : c->Children()) names.push_back(" " + g->Owner().Name());
        }
        return names;
    }
};

}  // namespace

TEST(LevelManager, ReloadingTheActiveLevelReplacesItsContentOnce) {
    ContentLevels c;
    c.f.Start({c.Level("a"), c.Level("b")});
    c.f.tw.Step(2);
    ASSERT_EQ(c.Content(), (std::vector<std::string>{"ArenaA", " Ramp", " Wall"}));
    engine::Ref<engine::SceneObject> oldRoot(c.f.levels->ActiveLevelObject());
    engine::Ref<engine::SceneObject> oldRamp(&c.f.levels->ActiveLevelObject()->GetTransform().Children()[0]->Owner());

    c.f.levels->LoadLevel(c.f.levels->ActiveLevelData());
    EXPECT_FALSE(oldRoot);
    EXPECT_FALSE(oldRamp);
    EXPECT_EQ(c.Content(), (std::vector<std::string>{"ArenaA", " Ramp", " Wall"}));
    EXPECT_EQ(c.f.Active(), "a");
    EXPECT_EQ(c.f.loadedEvents, 2);

    c.f.levels->LoadLevel(c.Level("b"));
    EXPECT_EQ(c.Content(), (std::vector<std::string>{"ArenaB", " Pit"}));
    EXPECT_EQ(c.f.loadedEvents, 3);
    EXPECT_EQ(c.f.tw.ErrorCount(), 0);
}

TEST(LevelManager, AMissingTemplateIsReportedAgainstTheLevelFileOnEveryLoad) {
    ContentLevels c;
    c.f.Start({c.Level("lost")});
    c.f.tw.Step(2);
    const std::string line = "data/levels/lost.json: /levelTemplate: the level template templates/levels/absent.json "
                             "was not found; the level is loaded without content";
    EXPECT_TRUE(c.f.tw.HasError(line));
    EXPECT_TRUE(c.Content().empty());
    EXPECT_EQ(c.f.Active(), "lost");
    EXPECT_EQ(c.f.loadedEvents, 1);

    c.f.tw.log->Clear();
    c.f.levels->LoadLevel(0);  // the template's own line is not repeated; this one is
    EXPECT_TRUE(c.f.tw.HasError(line));
    EXPECT_EQ(c.f.loadedEvents, 2);
}

TEST(LevelManager, CounterZeroLoadsTheFirstLevelOnceAndTheGameStartsOneFrameLater) {
    LevelFixture f;
    f.Start(f.abc);
    f.tw.Step();  // first frame: funnel, then one frame of waiting
    EXPECT_EQ(f.loadedEvents, 0);
    f.tw.Step();
    EXPECT_EQ(f.loadedEvents, 1);
    EXPECT_EQ(f.Active(), "A");
    EXPECT_FALSE(f.core->IsGameStarted());
    f.tw.Step();
    EXPECT_TRUE(f.core->IsGameStarted());
    EXPECT_EQ(f.levels->NumberOfTotalLevels(), 3);
}

TEST(LevelManager, LoopedTailFromRepeatStartIndex) {
    LevelFixture f;
    f.UseRemoteConfig({{"repeatStartLevelIndex", 1}});
    f.Start(f.abc);
    f.tw.Step(3);
    std::vector<std::string> played;
    for (int counter : {3, 4, 5, 6}) {
        f.core->WinGame();
        f.core->SetLevel(counter);
        played.push_back(f.Active());
        f.tw.Step(2);
    }
    EXPECT_EQ(played, (std::vector<std::string>{"B", "C", "B", "C"}));
    EXPECT_EQ(f.Store().GetInt("LastLoadedLevelIndex", -1), -1);  // no random bookkeeping on this path
}

TEST(LevelManager, RepeatStartAtOrPastTheEndCountsAsAbsent) {
    LevelFixture f;
    f.UseRemoteConfig({{"repeatStartLevelIndex", 3}});
    f.Start(f.abc);
    f.tw.Step(3);
    f.core->WinGame();
    f.core->SetLevel(3);
    EXPECT_GE(f.Store().GetInt("LastLoadedLevelIndex", -1), 0);
}

TEST(LevelManager, RandomRepeatIsReplayedUntilWonThenChangesLevel) {
    LevelFixture f;
    f.Store().SetInt("game_level", 2);
    f.Start(f.abc);
    f.tw.Step(3);
    ASSERT_EQ(f.Active(), "C");
    f.Advance(true);  // counter 3: past the end
    const int first = f.Store().GetInt("LastLoadedLevelIndex", -1);
    ASSERT_GE(first, 0);
    EXPECT_EQ(f.Store().GetInt("LastLoadedLevelWon", -1), 0);
    EXPECT_EQ(f.Active(), f.abc[first]->name);

    f.Advance(false);  // lost and replayed: the same level
    EXPECT_EQ(f.Active(), f.abc[first]->name);
    EXPECT_EQ(f.Store().GetInt("LastLoadedLevelIndex", -1), first);

    f.core->WinGame();
    EXPECT_EQ(f.Store().GetInt("LastLoadedLevelWon", -1), 1);
    for (int i = 0; i < 8; ++i) {  // every further pick avoids the previous one
        const int previous = f.Store().GetInt("LastLoadedLevelIndex", -1);
        f.Advance(true);
        const int now = f.Store().GetInt("LastLoadedLevelIndex", -1);
        EXPECT_NE(now, previous);
        EXPECT_EQ(f.Active(), f.abc[now]->name);
        f.core->WinGame();
    }
}

TEST(LevelManager, SingleLevelRepeatsItselfAndAStaleStoredIndexIsIgnored) {
    LevelFixture f;
    f.Store().SetInt("game_level", 1);
    f.Store().SetInt("LastLoadedLevelIndex", 5);  // from a longer list
    f.Start({f.abc[1]});
    f.tw.Step(3);
    EXPECT_EQ(f.Active(), "B");
    EXPECT_EQ(f.Store().GetInt("LastLoadedLevelIndex", -1), 0);
}

TEST(LevelManager, ReloadRemovesAndRecreatesTheSameLevel) {
    LevelFixture f;
    f.Start(f.abc);
    f.tw.Step(3);
    f.Advance(false);
    EXPECT_EQ(f.Active(), "A");
    EXPECT_EQ(f.loadedEvents, 2);
}

TEST(LevelManager, FunnelOrdersLevelsAndFaultsKeepTheSceneOrder) {
    struct Case {
        nlohmann::json funnel;
        std::vector<std::string> expected;
        std::string warning;
    };
    const std::vector<Case> cases = {
        {R"({"levelKeys": ["B", "A", "B"]})"_json, {"B", "A", "B"}, ""},
        {nlohmann::json(std::string(R"({"levelKeys": ["C"]})")), {"C"}, ""},  // sent as JSON text
        {R"({"levelKeys": ["B", "Z"]})"_json, {"A", "B", "C"}, "There is no level defined with key Z"},
    };
    for (const Case& k : cases) {
        LevelFixture f;
        f.UseRemoteConfig({{"levelFunnel", k.funnel}});
        f.Start(f.abc, f.abc);
        f.tw.Step(3);
        std::vector<std::string> names;
        for (auto& l : f.levels->Levels) names.push_back(l->name);
        EXPECT_EQ(names, k.expected) << k.funnel.dump();
        if (!k.warning.empty()) {
            EXPECT_TRUE(f.tw.HasWarning(k.warning));
        }
        EXPECT_EQ(f.Active(), k.expected.front());
    }
}

TEST(LevelManager, UnnamedLevelInAllLevelsIgnoresTheFunnel) {
    LevelFixture f;
    f.UseRemoteConfig({{"levelFunnel", R"({"levelKeys": ["C"]})"_json}});
    f.Start(f.abc, {f.abc[0], MakeLevel("")});
    f.tw.Step(3);
    EXPECT_TRUE(f.tw.HasError("There is not defined key for level "));
    EXPECT_EQ(f.levels->Levels.size(), 3u);
}

TEST(LevelManager, NoLevelsIsAnErrorAndTheManagerRemovesItself) {
    LevelFixture f;
    f.UseRemoteConfig({{"levelFunnel", R"({"levelKeys": []})"_json}});
    f.Start(f.abc, f.abc);
    engine::Ref<engine::SceneObject> object(&f.levels->Owner());
    f.tw.Step(4);
    EXPECT_TRUE(f.tw.HasError(
        "There is no level assigned to level manager. You have to assign level data to run the game."));
    EXPECT_FALSE(object);
    EXPECT_FALSE(f.core->IsGameStarted());
}
