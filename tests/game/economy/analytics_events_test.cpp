#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/services/analytics.h"
#include "game/economy/analytics/analytic_setup.h"
#include "game/enemies/waves/wave_spawner.h"
#include "game/vehicle/player_controller.h"
#include "tests/game/core/core_fixture.h"

namespace {

/// "name" or "name:levelId" or "name:value" per line of the events file, in order.
std::vector<std::string> Written(const std::filesystem::path& dataDir) {
    std::vector<std::string> out;
    std::ifstream in(dataDir / engine::services::Analytics::kEventsFile);
    for (std::string line; std::getline(in, line);) {
        auto e = nlohmann::json::parse(line);
        std::string s = e["name"];
        if (e["payload"].contains("levelId")) s += ":" + std::to_string(e["payload"]["levelId"].get<int>());
        if (e["payload"].contains("value")) s += ":" + std::to_string(e["payload"]["value"].get<int>());
        out.push_back(s);
    }
    return out;
}

}  // namespace

TEST(AnalyticSetup, ASessionIsReportedWaveByWaveAndALossFailsOnlyTheWaveInProgress) {
    vxtest::CoreFixture f;
    Vortanix::WaveLogic::WaveSpawner* spawner = nullptr;
    // Waves whose countdowns outlast the test: the spawner stays in its first wave's countdown while
    // the test raises its events in the order a session does.
    auto waves = std::make_shared<Vortanix::WaveLogic::WaveData>();
    waves->waves.resize(3);
    for (auto& w : waves->waves) w.startDelay = 1000;
    {
        engine::World::CreationBatch batch(f.tw.world);  // its fields are set before it starts
        spawner = f.tw.Create("WaveSpawner").AddComponent<Vortanix::WaveLogic::WaveSpawner>();
        spawner->waveData = waves;
    }
    f.tw.CreateWith<Vortanix::PlayerController>("Player");
    f.tw.CreateWith<Vortanix::AnalyticSetup>("Analytics");
    f.AddManagers();
    f.tw.Step(3);  // the game starts: a new play-through
    spawner->WaveStarted.Raise(0);
    spawner->WaveCompleted.Raise();
    spawner->WaveStarted.Raise(1);
    f.core->LostGame();
    f.core->StartGame();  // the next play
    spawner->WaveStarted.Raise(1);
    spawner->WaveCompleted.Raise();
    f.core->LostGame();  // lost after the wave was completed: nothing fails
    EXPECT_EQ(Written(f.tw.dataDir),
              (std::vector<std::string>{"app_activated", "design_event:1", "level_started:0", "gameplay_started",
                                        "level_completed:0", "level_started:1", "gameplay_started", "level_failed:1",
                                        "design_event:2", "level_started:1", "gameplay_started", "level_completed:1"}));
    EXPECT_EQ(f.tw.ErrorCount(), 0);

    Vortanix::AnalyticSetup::SendSocialEvent("shop", "opened");
    EXPECT_EQ(Written(f.tw.dataDir).back(), "app_event");
}

TEST(AnalyticSetup, ALevelWithoutSpawnerOrPlayerIsAWarningAndTheGameGoesOn) {
    vxtest::CoreFixture f;
    f.tw.CreateWith<Vortanix::AnalyticSetup>("Analytics");
    f.AddManagers();
    f.tw.Step(3);
    EXPECT_TRUE(f.tw.HasWarning("AnalyticSetup: there is no wave spawner; waves are not reported"));
    EXPECT_TRUE(f.tw.HasWarning("AnalyticSetup: there is no player controller; play-throughs are not reported"));
    f.core->LostGame();
    EXPECT_EQ(Written(f.tw.dataDir), (std::vector<std::string>{"app_activated"}));
}
