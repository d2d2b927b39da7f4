// The wave spawner on stand-in enemies: countdown, mini-wave gate, clearing and pause, the stored
// index and the win, spawn grids, faulty spawn points and wave files, and a lost game ending the wave.
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/assets/asset_database.h"
#include "engine/core/type_registry.h"
#include "game/core/level_manager.h"
#include "game/enemies/waves/wave_report.h"
#include "tests/game/enemies/waves_fixture.h"

// Plays waves of stub enemies that die when a test kills them, and checks the spawner through the
// events the fixture records, with their order and times. A kill counts at once, but the spawner
// acts on it at its next per-frame check, so tests kill and then step. Stored index, wave data and
// grids are changed between the constructor and the first step, because the game starts by itself
// one frame later. LevelWorld makes no spawner of its own; the level brings it. The registration
// here gives the stub brain its engine name.
ENGINE_TYPE(wavetest::StubBrain, "WaveTests.StubBrain") {}

using namespace wavetest;

namespace {

TEST(WaveSpawner, CountsDownFourToZeroOnceEachThenStartsTheStoredWave) {
    WaveWorld w({MakeWave({Mini(0.5f, {People(1)})}), MakeWave({Mini(0.5f, {People(1)})})});
    // Set before the first step, since the stored index is picked up when the game starts.
    w.Store().SetInt("WaveIndex", 1);
    ASSERT_TRUE(w.StepUntil("Started 1"));
    const std::vector<std::string> expected = {"CountDownStarted", "CountDown 4", "CountDown 3", "CountDown 2",
                                               "CountDown 1",      "CountDown 0", "Started 1"};
    std::vector<std::string> flow;
    // Keeps the countdown events and the start by prefix; spawns and MiniSent are left out because
    // they would break the exact comparison.
    for (const auto& e : w.events)
        if (e.rfind("CountDown", 0) == 0 || e.rfind("Started", 0) == 0) flow.push_back(e);
    EXPECT_EQ(flow, expected);
    // MakeWave's default delay is 5 s; one and a half frames are allowed because the routine moves
    // in whole frames.
    EXPECT_NEAR(w.eventTimes[w.First("Started 1")] - w.eventTimes[w.First("CountDownStarted")], 5.0, 1.5 / 60);
    EXPECT_EQ(w.spawner->ActiveWaveTotalEnemyCount(), 1);
}

TEST(WaveSpawner, GateOpensInTheFirstFrameBelowTheRatioAfterTheSixthDeathOfTen) {
    WaveWorld w({MakeWave({Mini(0.5f, {People(6), People(4)}), Mini(0.5f, {People(1)})}, 0.1f)});
    ASSERT_TRUE(w.StepUntil("MiniSent 0"));
    EXPECT_EQ(w.Alive().size(), 10u);
    // Both micro-waves form one mini-wave of 10. Five deaths leave 5/10 = 0.5, which is not below
    // the ratio; the sixth leaves 0.4.
    w.Kill(5);
    w.tw.Step(3);
    EXPECT_EQ(w.Count("MiniSent 1"), 0) << "5 of 10 alive is not below 0.5";
    w.Kill(1);
    EXPECT_EQ(w.Count("MiniSent 1"), 0) << "the gate is tested once per frame, not at the death";
    w.tw.Step();
    EXPECT_EQ(w.Count("MiniSent 1"), 1);
    EXPECT_EQ(w.Alive(1).size(), 1u);
}

TEST(WaveSpawner, RatioAboveOneSendsEveryMiniWaveInTheFrameTheWaveStarts) {
    // A fresh mini-wave has a living share of 1, already below 1.2, so its gate is open at once
    // and the next one follows without a frame between.
    WaveWorld w({MakeWave({Mini(1.2f, {People(2)}), Mini(1.2f, {People(2)}), Mini(1.2f, {Cars(1)})}, 0.1f)});
    ASSERT_TRUE(w.StepUntil("Started 0"));
    const double start = w.eventTimes[w.First("Started 0")];
    for (const char* e : {"MiniSent 0", "MiniSent 1", "MiniSent 2"}) {
        ASSERT_GE(w.First(e), 0) << e;
        // Compared exactly: game time stands still within a frame, so events of one frame carry
        // the same value.
        EXPECT_EQ(w.eventTimes[w.First(e)], start) << e;
    }
    EXPECT_EQ(w.Count("HumanSpawned"), 4);
    EXPECT_EQ(w.Count("CarSpawned"), 1);
    EXPECT_EQ(w.Count("Spawned"), 5);
    EXPECT_EQ(w.spawner->TotalActiveEnemies(), 5);
}

TEST(WaveSpawner, AnEarlierMiniWavesDeathsLowerOnlyItsOwnCount) {
    // The 1.2 of mini-wave 0 sends mini-wave 1 along with it, so units of both are alive together.
    WaveWorld w({MakeWave({Mini(1.2f, {People(2)}), Mini(0.5f, {People(4)}), Mini(0.5f, {People(1)})}, 0.1f)});
    ASSERT_TRUE(w.StepUntil("MiniSent 1"));
    w.Kill(2, 0);
    w.Kill(2, 1);
    // Mini-wave 1 stands at 2/4 = 0.5 and holds. Counted together with mini-wave 0 it would be 2/6
    // = 0.33 and the gate would open.
    w.tw.Step(3);
    EXPECT_EQ(w.Count("MiniSent 2"), 0) << "mini-wave 1 still has 2 of 4";
    w.Kill(1, 1);
    w.tw.Step();
    EXPECT_EQ(w.Count("MiniSent 2"), 1);
    EXPECT_EQ(w.Count("HumanKilled"), 5);
    EXPECT_EQ(w.Count("Killed"), 5);
    EXPECT_EQ(w.spawner->WaveDeadCount(), 5);
}

TEST(WaveSpawner, LastDeathCompletesTheWaveOnceAndTheNextCountdownFollowsThePause) {
    WaveWorld w({MakeWave({Mini(0.5f, {People(2), Cars(1)})}, 0.1f), MakeWave({Mini(0.5f, {People(1)})}, 0.1f)});
    w.spawner->nextWaveDelay = 2;
    ASSERT_TRUE(w.StepUntil("MiniSent 0"));
    // The kills run in spawn order, people before the car, which makes the car the last one
    // killed.
    w.Kill(3);
    EXPECT_EQ(w.Count("CarKilled"), 1);
    EXPECT_EQ(w.Count("HumanKilled"), 2);
    EXPECT_EQ(w.Count("Completed"), 0);
    EXPECT_EQ(w.spawner->lastKilledEnemy()->enemyType, Vortanix::EnemyType::Car);
    w.tw.Step();
    EXPECT_EQ(w.Count("Completed"), 1) << "at the routine's next per-frame check";
    EXPECT_EQ(w.StoredIndex(), 0) << "raised only after the pause";
    ASSERT_TRUE(w.StepUntil("Started 1"));
    EXPECT_EQ(w.Count("Completed"), 1);
    EXPECT_EQ(w.Count("CountDownStarted"), 2);
    const double completed = w.eventTimes[w.First("Completed")];
    // The search starts at the completion to pass over the first wave's own CountDownStarted,
    // which First would return.
    const double next = w.eventTimes[static_cast<std::size_t>(
        std::find(w.events.begin() + w.First("Completed"), w.events.end(), "CountDownStarted") - w.events.begin())];
    EXPECT_NEAR(next - completed, 2.0, 2.5 / 60) << "nextWaveDelay, then the following frame";
    EXPECT_EQ(w.StoredIndex(), 1);
    // The count per wave starts again with wave 1, while the total keeps the three kills.
    EXPECT_EQ(w.spawner->WaveDeadCount(), 0);
    EXPECT_EQ(w.spawner->TotalDeadCount(), 3);
}

TEST(WaveSpawner, AStoredIndexAtTheWaveCountWinsAtTheFirstFrameAndGoesBackToZero) {
    WaveWorld w({MakeWave({Mini(0.5f, {People(1)})}), MakeWave({Mini(0.5f, {People(1)})})});
    // Two waves have the indices 0 and 1, so 2 means that both have been played.
    w.Store().SetInt("WaveIndex", 2);
    w.tw.Step(3);
    EXPECT_EQ(w.wins, 1);
    EXPECT_FALSE(w.core->IsGameStarted());
    EXPECT_EQ(w.Count("Spawned"), 0);
    EXPECT_EQ(w.StoredIndex(), 0) << "the next level starts at its first wave";
    w.tw.Step(5);
    EXPECT_EQ(w.Count("CountDownStarted"), 0) << "no game runs, nothing new starts";
}

TEST(WaveSpawner, PlaysEveryWaveThenWinsAndReportsWhereTheSessionStands) {
    WaveWorld w({MakeWave({Mini(0.5f, {People(2)})}, 0.1f), MakeWave({Mini(0.5f, {People(1)})}, 0.1f)});
    w.spawner->nextWaveDelay = 0.1f;
    auto report = [&] { return w.tw.world.Service<WaveReport>().Summary(); };
    ASSERT_TRUE(w.StepUntil("MiniSent 0"));
    w.Kill(1);
    EXPECT_EQ(report()["wave"], (nlohmann::json{{"index", 0}, {"total", 2}, {"deadThisWave", 1}, {"totalDead", 1}, {"alive", 1}}));
    EXPECT_EQ(report()["session"]["result"], "playing");
    // Kill stops at the number alive, so asking for 5 in each frame clears whatever has come and
    // does nothing during countdowns and pauses.
    for (int i = 0; i < 600 && w.wins == 0; ++i) {
        w.Kill(5);
        w.tw.Step();
    }
    EXPECT_EQ(w.wins, 1);
    EXPECT_EQ(w.Count("Completed"), 2);
    EXPECT_EQ(report()["wave"]["totalDead"], 3);
    EXPECT_EQ(report()["wave"]["alive"], 0);
    EXPECT_EQ(report()["session"]["result"], "won");
}

TEST(WaveSpawner, TwelveOnAThreeByThreeGridPutTheLastThreeOneRowBeyond) {
    WaveWorld w({MakeWave({Mini(0.5f, {People(12)})}, 0.1f)});
    ASSERT_TRUE(w.StepUntil("MiniSent 0"));
    std::vector<engine::Vec3> local;
    for (Vortanix::Enemy* e : w.spawner->ActiveEnemies())
        local.push_back(w.peopleGrid->GetTransform().InverseTransformPoint(e->GetTransform().Position()));
    ASSERT_EQ(local.size(), 12u);
    // Units fill the grid row by row: k = 10 gives column 1 and row 3, so local x = 0 and z = 2,
    // past the edge at 1.5.
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(local[k].x, (k % 3) - 1.f, 1e-4);
        EXPECT_NEAR(local[k].z, (k / 3) - 1.f, 1e-4);
    }
    EXPECT_GT(local[9].z, 1.5f) << "past the grid's edge at positive local z";
    // The spawn point at z = 20 is turned to face the centre: positive local z runs toward it.
    const engine::Vec3 first = w.spawner->ActiveEnemies()[0]->GetTransform().Position();
    // Unit 0 sits at local (-1, -1); the half turn of the spawn point flips both signs, giving
    // world x = 1 and z = 20 + 1.
    EXPECT_NEAR(first.z, 21.f, 1e-4);
    EXPECT_NEAR(first.x, 1.f, 1e-4);
    const engine::Vec3 facing = w.spawner->ActiveEnemies()[0]->GetTransform().Forward();
    EXPECT_NEAR(glm::dot(facing, glm::normalize(engine::Vec3(-1, 0, -21))), 1.f, 1e-4) << "toward the arena centre";
    // MoveDummy(true) has reached the brain, so the unit comes in as a dummy.
    EXPECT_TRUE(w.spawner->ActiveEnemies()[0]->GetComponent<StubBrain>()->dummy);
}

TEST(WaveSpawner, BadSpawnPointsAndFullGridsNeverHoldTheWave) {
    struct Case {
        const char* name;
        MicroWave bad;
        const char* error;
        // Units the faulty micro-wave still brings: a full grid reports an error but the units
        // appear at the origin, while the other faults bring none.
        int spawnedByBad;
    };
    MicroWave noCarGrid = Cars(2);
    const Case cases[] = {
        {"index past the end", People(3, 5), "There is no spawn point with index 5", 0},
        {"negative index", People(3, -1), "There is no spawn point with index -1", 0},
        {"no grid for the type", noCarGrid, "<wave data>/spawnPointIndex: spawn point 0 ('North') has no spawn area for Car; "
                                            "the rest of this micro-wave is skipped", 0},
        {"full grid", People(2), "Spawn area is filled", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WaveWorld w({MakeWave({Mini(0.5f, {c.bad, People(2)}), Mini(0.5f, {People(1)})}, 0.1f)});
        // Drops the car grid, the last entry of the list, and runs OnCreated again so that the
        // point works from the changed list.
        if (std::string(c.name) == "no grid for the type") w.point->enemySpawnPoints.pop_back(), w.point->OnCreated();
        // Zero rows leave no free cell; OnCreated runs again so that the grid takes this up.
        if (std::string(c.name) == "full grid") w.peopleGrid->numberOfRow = 0, w.peopleGrid->OnCreated();
        ASSERT_TRUE(w.StepUntil("MiniSent 0"));
        EXPECT_TRUE(w.tw.HasError(c.error)) << c.error;
        EXPECT_EQ(w.Alive(0).size(), static_cast<std::size_t>(2 + c.spawnedByBad));
        if (c.spawnedByBad) { EXPECT_NEAR(glm::length(w.Alive(0)[0]->GetTransform().Position()), 0, 1e-4) << "origin"; }
        // The share is taken of the units that came. If the three people of a bad index were
        // counted as alive, 3/5 = 0.6 would keep the gate shut for good.
        w.Kill(c.spawnedByBad ? 3 : 2);  // below half of what really came
        w.tw.Step();
        EXPECT_EQ(w.Count("MiniSent 1"), 1);
        w.Kill(5);
        EXPECT_TRUE(w.StepUntil("Completed", 10));
    }
}

TEST(WaveSpawner, ALostGameEndsTheWaveWithoutSpawningCompletingOrRaisingTheIndex) {
    {
        // In a scope of its own, so this world has put the assets folder back before the next one
        // replaces it.
        WaveWorld w({MakeWave({Mini(0.5f, {People(2)}), Mini(0.5f, {People(2)})}, 1)});
        w.tw.StepSeconds(0.5);  // counting down
        w.core->LostGame();
        // Half a second of the countdown is left, so 5 s would be ample for the wave to start if
        // the loss had not ended it.
        w.tw.StepSeconds(5);
        EXPECT_EQ(w.Count("Spawned"), 0);
        EXPECT_EQ(w.Count("Started 0"), 0);
        EXPECT_FALSE(w.spawner->IsWaveRunning());
    }

    WaveWorld mid({MakeWave({Mini(0.5f, {People(2)}), Mini(0.5f, {People(2)})}, 0.1f)});
    ASSERT_TRUE(mid.StepUntil("MiniSent 0"));
    mid.core->LostGame();
    // With both dead the share is 0/2, which would open the gate in a running game.
    mid.Kill(2);
    mid.tw.StepSeconds(5);
    EXPECT_EQ(mid.Count("MiniSent 1"), 0) << "no enemies over the end screen";
    EXPECT_EQ(mid.Count("Completed"), 0);
    EXPECT_EQ(mid.StoredIndex(), 0);
    EXPECT_EQ(mid.Count("Killed"), 2) << "kills still count";
    EXPECT_EQ(mid.tw.world.Service<WaveReport>().Summary()["session"]["result"], "lost");
}

TEST(WaveSpawner, AUnitRemovedWithoutDyingDoesNotHoldTheWave) {
    WaveWorld w({MakeWave({Mini(0.5f, {People(2)}), Mini(0.5f, {People(1)})}, 0.1f)});
    ASSERT_TRUE(w.StepUntil("MiniSent 0"));
    // Alive returns its own vector, so destroying units does not disturb the loop. DestroyNow
    // removes them without a kill, and the living share must still fall to zero.
    for (Vortanix::Enemy* e : w.Alive()) w.tw.world.DestroyNow(e->Owner());
    w.tw.Step();
    EXPECT_EQ(w.Count("MiniSent 1"), 1);
    w.Kill(1);
    EXPECT_TRUE(w.StepUntil("Completed", 5));
    EXPECT_EQ(w.spawner->TotalActiveEnemies(), 0);
}

TEST(WaveSpawner, WithoutWaveDataItSpawnsNothing) {
    // False leaves waveData unset, and this world has no level manager to supply it.
    WaveWorld w({}, false);
    w.spawner->SpawnNextWave();
    EXPECT_FALSE(w.spawner->IsWaveRunning());
    EXPECT_EQ(w.spawner->TotalWaveCount(), 0);
    w.tw.Step(3);
    EXPECT_TRUE(w.tw.HasError("Wave spawner 'WaveSpawner': no waveData and no level to take it from; there are no "
                              "waves to play"));
    EXPECT_EQ(w.Count("Spawned"), 0);
    EXPECT_EQ(w.wins, 1) << "nothing to play: the session ends rather than running on empty";
}

TEST(WaveSpawner, CallbacksAreReachableByNameThroughTheActionManager) {
    WaveWorld w({MakeWave({Mini(0.5f, {People(1)})}, 0.1f)});
    w.tw.Step();
    std::vector<std::string> names = w.actions->GetActionNames();
    const std::vector<std::string> expected = {"WaveCountDown",     "WaveCountDownStarted", "WaveStarted",
                                               "MiniWaveSent",      "WaveCompleted",        "EnemyKilled",
                                               "EnemySpawned",      "HumanEnemyKilled",     "HumanEnemySpawned",
                                               "CarEnemyKilled",    "CarEnemySpawned"};
    // Guards the slice below, which would run past the end of a shorter list: 11 other names come
    // first, then the spawner's 11 in a fixed order.
    ASSERT_GE(names.size(), 11u + 11u);
    EXPECT_EQ(std::vector<std::string>(names.begin() + 11, names.begin() + 22), expected);
    EXPECT_EQ(w.actions->GetActionType("WaveCountDown"), ActionTriggers::EventTypes::Int);
    EXPECT_EQ(w.actions->GetActionType("WaveCompleted"), ActionTriggers::EventTypes::Void);
    std::vector<int> started;
    int spawned = 0;
    w.actions->AddListenerToAction<int>("WaveStarted", [&](int i) { started.push_back(i); });
    w.actions->AddListenerToAction("EnemySpawned", [&] { ++spawned; });
    // The first mini-wave goes out in the frame of the start, so its one unit has been counted
    // when this returns.
    ASSERT_TRUE(w.StepUntil("Started 0"));
    EXPECT_EQ(started, std::vector<int>{0});
    EXPECT_EQ(spawned, 1);
}

// --- wave files ------------------------------------------------------------------------------------

TEST(WaveFile, FaultsNameTheFileAndPathAndTheRestStillPlaysToTheEnd) {
    // Starts without data, so that the faulty file can be loaded and its messages checked before
    // the spawner gets it, still ahead of the first step.
    WaveWorld w({}, false);
    auto data = w.tw.world.Service<engine::AssetDatabase>().Load<WaveData>("data/waves/faults.json");
    ASSERT_TRUE(data);
    const std::string f = "data/waves/faults.json: /waves/0/miniWave/";
    EXPECT_TRUE(w.tw.HasWarning(f + "0/wavePassRatio: a wavePassRatio of 0 never lets the next mini-wave go; the "
                                    "smallest positive ratio is used (the gate opens when this mini-wave is dead)"));
    EXPECT_TRUE(w.tw.log->HasContaining(engine::LogLevel::Warning, f + "1/wavePassRatio: a wavePassRatio of -1 never"));
    EXPECT_TRUE(w.tw.HasError(f + "0/microWaves/1/humanData/template: the template templates/missing.json was not "
                                  "found; this micro-wave is skipped"));
    EXPECT_TRUE(w.tw.HasError(f + "0/microWaves/2/count: a count below zero (-3); this micro-wave is skipped"));
    EXPECT_TRUE(w.tw.HasError(f + "0/microWaves/3/type: unknown enemy type 7 (0 Car, 1 Human); this micro-wave is skipped"));
    EXPECT_TRUE(w.tw.HasError(f + "0/microWaves/4/carData/template: no template; this micro-wave is skipped"));
    EXPECT_TRUE(w.tw.HasError("data/waves/faults.json: /waves/1: expected a wave (an object); it is skipped"));
    // The broken wave keeps its place in the list: two entries are here, yet only one countdown is
    // seen by the end.
    ASSERT_EQ(data->waves.size(), 2u);
    // Two units from mini-wave 0 and one from mini-wave 1; the kills below use up just these
    // three.
    EXPECT_EQ(data->waves[0].CalculateTotalEnemies(), 3) << "skipped micro-waves plan nothing";
    EXPECT_GT(data->waves[0].miniWave[0].wavePassRatio, 0.f);

    w.spawner->waveData = data;
    ASSERT_TRUE(w.StepUntil("MiniSent 0"));
    w.Kill(1);
    // One of two alive is 0.5, far above the smallest positive ratio; only 0/2 = 0 gets below it.
    w.tw.Step(3);
    EXPECT_EQ(w.Count("MiniSent 1"), 0) << "the smallest ratio waits for the whole mini-wave";
    w.Kill(1);
    w.tw.Step();
    EXPECT_EQ(w.Count("MiniSent 1"), 1);
    w.Kill(1);
    for (int i = 0; i < 300 && w.wins == 0; ++i) w.tw.Step();
    EXPECT_EQ(w.wins, 1) << "the broken wave is passed over and the session ends";
    EXPECT_EQ(w.Count("CountDownStarted"), 1);
}

TEST(WaveFile, EnemyTypesReadAsNumbersOrNames) {
    WaveWorld w({}, false);
    const int errorsBefore = w.tw.ErrorCount();  // the spawner's own: it was given no data
    auto data = w.tw.world.Service<engine::AssetDatabase>().Load<WaveData>("data/waves/two.json");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->waves[0].miniWave[0].microWaves[0].type, Vortanix::EnemyType::Human);
    // Between them the two files cover both spellings of the type, and both must come out as Human
    // without a new error.
    auto one = w.tw.world.Service<engine::AssetDatabase>().Load<WaveData>("data/waves/one.json");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->waves[0].miniWave[0].microWaves[0].type, Vortanix::EnemyType::Human);
    EXPECT_EQ(w.tw.ErrorCount(), errorsBefore);
}

// --- levels ----------------------------------------------------------------------------------------

struct LevelWorld {
    // First member, hence destroyed last: the world does not outlive the fixture folder it loads
    // from.
    FixtureAssets assets;
    vxtest::TestWorld tw;
    Managers::ActionManager* actions = nullptr;
    Managers::CoreManager* core = nullptr;
    Managers::LevelManager* levels = nullptr;
    int wins = 0;
    engine::ScopedConnection won;

    explicit LevelWorld(std::vector<std::string> levelFiles) {
        actions = tw.CreateWith<Managers::ActionManager>("ActionManager");
        tw.CreateWith<engine::input::TouchInput>("TouchInput");
        won = actions->OnGameWin.Connect([this] { ++wins; });
        // The level manager's creation waits for the end of this batch, so its level lists are
        // filled by then.
        engine::World::CreationBatch batch(tw.world);
        core = tw.CreateWith<Managers::CoreManager>("CoreManager");
        levels = tw.CreateWith<Managers::LevelManager>("LevelManager");
        for (const auto& f : levelFiles)
            levels->Levels.push_back(tw.world.Service<engine::AssetDatabase>().Load<LevelData>(f));
        levels->AllLevels = levels->Levels;
    }
    // Exists is asked first because no spawner is made here; it comes with a level, and callers
    // get null until then.
    WaveSpawner* Spawner() { return WaveSpawner::Exists() ? WaveSpawner::Instance() : nullptr; }
    void KillAll() {
        if (!Spawner()) return;
        for (Vortanix::Enemy* e : Spawner()->ActiveEnemies())
            if (!e->IsDead()) e->Health()->Kill();
    }
};

TEST(WaveLevels, AWonLevelsSuccessorPlaysItsWavesFromTheFirst) {
    LevelWorld l({"data/levels/one.json", "data/levels/two.json"});
    // Killing in each frame hurries level one to its win; 600 frames, 10 s, bound the wait if it
    // never comes.
    for (int i = 0; i < 600 && l.wins == 0; ++i) {
        l.KillAll();
        l.tw.Step();
    }
    ASSERT_EQ(l.wins, 1);
    // The fallback of -1 tells a stored 0 apart from a missing entry.
    EXPECT_EQ(l.tw.world.Service<engine::SettingsStore>().GetInt("WaveIndex", -1), 0);
    l.core->IncreaseLevel();
    l.tw.Step(3);
    ASSERT_TRUE(l.core->IsGameStarted());
    ASSERT_TRUE(l.Spawner());
    EXPECT_EQ(l.Spawner()->TotalWaveCount(), 2) << "the spawner took level two's wave data";
    // Nothing is killed from here on, so level two's first wave is still whole when its three
    // units are counted.
    l.tw.StepSeconds(1);
    EXPECT_EQ(l.wins, 1) << "not won at its first frame";
    EXPECT_EQ(l.Spawner()->ActiveEnemies().size(), 3u) << "level two's first wave came";
    EXPECT_EQ(l.Spawner()->ActiveWaveTotalEnemyCount(), 3);
}

TEST(WaveLevels, ALevelNamingNoWaveDataSaysSoAndEnds) {
    LevelWorld l({"data/levels/no_waves.json"});
    l.tw.Step(4);
    EXPECT_TRUE(l.tw.HasError("level no_waves: /waveData: the level names no wave data; there are no waves to play"));
    EXPECT_EQ(l.wins, 1);
}

}  // namespace
