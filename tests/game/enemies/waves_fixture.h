#pragma once
// A small wave world: the session managers, a wave spawner with one spawn point (a 3 x 3 grid for
// people and one for cars), wave data built in code, and stand-in enemies from the templates of
// tests/fixtures/waves (health, a brain that only records, Enemy). Every callback of the spawner is
// written to `events` as it fires, with its payload.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/paths.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/store/settings_store.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/base/iai_agent.h"
#include "game/enemies/health/health_controller.h"
#include "game/enemies/waves/custom_grid_2d.h"
#include "game/enemies/waves/spawn_point.h"
#include "game/enemies/waves/wave_spawner.h"
#include "tests/support/test_world.h"

namespace wavetest {

using namespace Vortanix::WaveLogic;

/// A brain that only remembers what it was told; Destroy removes the unit.
class StubBrain : public engine::Component, public Vortanix::IAIAgent {
public:
    bool dummy = false;
    void SetTarget(engine::Vec3) override {}
    void ClearTarget() override {}
    void OnTargetDeath() override {}
    void Destroy() override { GetWorld().Destroy(Owner()); }
    void MoveDummy(bool d) override { dummy = d; }
};

inline MicroWave People(int count, int spawnPoint = 0, const char* templ = "templates/stub_person.json") {
    MicroWave m;
    m.type = Vortanix::EnemyType::Human;
    m.spawnPointIndex = spawnPoint;
    m.count = count;
    m.humanData.templ.path = templ;
    return m;
}

inline MicroWave Cars(int count, int spawnPoint = 0) {
    MicroWave m;
    m.type = Vortanix::EnemyType::Car;
    m.spawnPointIndex = spawnPoint;
    m.count = count;
    m.carData.templ.path = "templates/stub_car.json";
    return m;
}

inline MiniWave Mini(float ratio, std::vector<MicroWave> micros) {
    MiniWave m;
    m.wavePassRatio = ratio;
    m.microWaves = std::move(micros);
    return m;
}

inline Wave MakeWave(std::vector<MiniWave> minis, float startDelay = 5) {
    Wave w;
    w.startDelay = startDelay;
    w.miniWave = std::move(minis);
    return w;
}

/// Points the assets folder at the wave fixtures for the fixture's life (first member, so the world
/// reads its project file from there) and names the "Outsider" layer.
struct FixtureAssets {
    std::string previous = engine::Paths::AssetsFolder();
    FixtureAssets() {
        engine::Paths::SetAssetsFolder(std::string(VX_FIXTURES) + "/waves");
        engine::Layers::Reset();
        engine::Layers::SetName(8, "Outsider");
    }
    ~FixtureAssets() {
        engine::Paths::SetAssetsFolder(previous);
        engine::Layers::Reset();
    }
};

struct WaveWorld {
    FixtureAssets assets;
    vxtest::TestWorld tw;
    Managers::ActionManager* actions = nullptr;
    Managers::CoreManager* core = nullptr;
    WaveSpawner* spawner = nullptr;
    SpawnPoint* point = nullptr;
    CustomGrid2D* peopleGrid = nullptr;
    CustomGrid2D* carGrid = nullptr;
    std::vector<std::string> events;
    std::vector<double> eventTimes;
    engine::ScopedConnection won, lost;
    std::vector<engine::ScopedConnection> listeners;
    int wins = 0, losses = 0;

    engine::SettingsStore& Store() { return tw.world.Service<engine::SettingsStore>(); }
    int StoredIndex() { return Store().GetInt("WaveIndex", 0); }

    /// Managers, the spawner with `waves` and its spawn point at z = 20 facing the centre. The game
    /// starts by itself one frame later (no level manager).
    explicit WaveWorld(std::vector<Wave> waves, bool withData = true) {
        actions = tw.CreateWith<Managers::ActionManager>("ActionManager");
        tw.CreateWith<engine::input::TouchInput>("TouchInput");
        won = actions->OnGameWin.Connect([this] { ++wins; Record("Win"); });
        lost = actions->OnGameLost.Connect([this] { ++losses; Record("Lost"); });
        engine::World::CreationBatch batch(tw.world);
        core = tw.CreateWith<Managers::CoreManager>("CoreManager");
        auto& pointObject = tw.Create("North");
        pointObject.GetTransform().SetPositionAndRotation({0, 0, 20}, engine::math::FromEuler({0, 180, 0}));
        peopleGrid = tw.CreateWith<CustomGrid2D>("PeopleGrid", &pointObject);
        peopleGrid->bounds = {3, 3};
        carGrid = tw.CreateWith<CustomGrid2D>("CarGrid", &pointObject);
        carGrid->bounds = {8, 4};
        carGrid->GetTransform().SetLocalPosition({0, 0, -4});
        point = pointObject.AddComponent<SpawnPoint>();
        point->enemySpawnPoints = {{Vortanix::EnemyType::Human, engine::Ref<CustomGrid2D>(peopleGrid)},
                                   {Vortanix::EnemyType::Car, engine::Ref<CustomGrid2D>(carGrid)}};
        spawner = tw.CreateWith<WaveSpawner>("WaveSpawner");
        if (withData) {
            auto data = std::make_shared<WaveData>();
            data->waves = std::move(waves);
            spawner->waveData = data;
        }
        spawner->spawnPoints = {engine::Ref<SpawnPoint>(point)};
        Listen();
    }

    void Record(std::string e) {
        events.push_back(std::move(e));
        eventTimes.push_back(tw.world.GetTime().GameTimeExact());
    }

    void Listen() {
        auto on = [this](engine::Event<>& e, const char* name) {
            listeners.emplace_back(e.Connect([this, name] { Record(name); }));
        };
        auto onInt = [this](engine::Event<int>& e, const char* name) {
            listeners.emplace_back(e.Connect([this, name](int v) { Record(std::string(name) + " " + std::to_string(v)); }));
        };
        onInt(spawner->WaveCountDown, "CountDown");
        on(spawner->WaveCountDownStarted, "CountDownStarted");
        onInt(spawner->WaveStarted, "Started");
        onInt(spawner->MiniWaveSent, "MiniSent");
        on(spawner->WaveCompleted, "Completed");
        on(spawner->EnemyKilled, "Killed");
        on(spawner->EnemySpawned, "Spawned");
        on(spawner->HumanEnemyKilled, "HumanKilled");
        on(spawner->HumanEnemySpawned, "HumanSpawned");
        on(spawner->CarEnemyKilled, "CarKilled");
        on(spawner->CarEnemySpawned, "CarSpawned");
    }

    int Count(const std::string& e) const {
        int n = 0;
        for (const auto& x : events) n += x == e;
        return n;
    }
    /// Index of the first event `e`, or -1.
    int First(const std::string& e) const {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i] == e) return static_cast<int>(i);
        return -1;
    }
    /// Steps until the event has fired (at most `limit` frames); false when it never did.
    bool StepUntil(const std::string& e, int limit = 2000) {
        for (int i = 0; i < limit && First(e) < 0; ++i) tw.Step();
        return First(e) >= 0;
    }
    /// The living spawned units of mini-wave `mini` (all when -1).
    std::vector<Vortanix::Enemy*> Alive(int mini = -1) const {
        std::vector<Vortanix::Enemy*> out;
        for (Vortanix::Enemy* e : spawner->ActiveEnemies())
            if (!e->IsDead() && (mini < 0 || e->miniWaveIndex == mini)) out.push_back(e);
        return out;
    }
    void Kill(int n, int mini = -1) {
        auto alive = Alive(mini);
        for (int i = 0; i < n && i < static_cast<int>(alive.size()); ++i) alive[i]->Health()->Kill();
    }
};

}  // namespace wavetest
