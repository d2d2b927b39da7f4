#include "game/enemies/waves/wave_spawner.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "engine/store/settings_store.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/core/level_manager.h"
#include "game/core/save_keys.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/people/human_ai.h"
#include "game/enemies/waves/car_setup.h"
#include "game/enemies/waves/spawn_point.h"
#include "game/enemies/waves/wave_report.h"

namespace Vortanix::WaveLogic {

namespace {
const char* TypeName(EnemyType type) { return type == EnemyType::Car ? "Car" : "Human"; }
}  // namespace

// --- stored index ----------------------------------------------------------------------------------

int WaveSpawner::WaveIndex() const {
    return GetWorld().Service<engine::SettingsStore>().GetInt(Managers::SaveKeys::WaveIndex.name,
                                                              Managers::SaveKeys::WaveIndex.fallback);
}

void WaveSpawner::SetWaveIndex(int index) {
    GetWorld().Service<engine::SettingsStore>().SetInt(Managers::SaveKeys::WaveIndex.name, index);
}

std::vector<Enemy*> WaveSpawner::ActiveEnemies() const {
    std::vector<Enemy*> out;
    for (const ActiveEnemy& a : _activeEnemies)
        if (a.enemy) out.push_back(a.enemy.Get());
    return out;
}

int WaveSpawner::TotalWaveCount() const { return waveData ? static_cast<int>(waveData->waves.size()) : 0; }

// --- life ------------------------------------------------------------------------------------------

void WaveSpawner::OnCreated() {
    if (!RegisterInstance()) return;
    _registered = true;
    IWaveSpawner::Register(this);
    GetWorld().Service<WaveReport>();
    // The level being loaded is already the level manager's active one, and the wave counter made
    // with this spawner reads the wave count at its own creation.
    FindLevelWaveData();
}

void WaveSpawner::OnFirstFrame() {
    if (!_registered) return;
    _coreManager.Reset(Managers::CoreManager::Instance());
    if (auto* actions = Managers::ActionManager::Instance()) {
        WaveReport& report = GetWorld().Service<WaveReport>();
        _onGameStarted = actions->OnGameStarted.Connect([&report] { report.result = "playing"; });
        // A won level's successor starts at its first wave; the index counts waves within one level.
        _onGameWin = actions->OnGameWin.Connect([this, &report] {
            report.result = "won";
            EndWaveRoutine();
            SetWaveIndex(0);
        });
        _onGameLost = actions->OnGameLost.Connect([this, &report] {
            report.result = "lost";
            EndWaveRoutine();
        });
    }
}

// The level's own wave data, unless the scene gave the spawner some.
void WaveSpawner::FindLevelWaveData() {
    if (waveData || _levelDataLooked) return;
    _levelDataLooked = true;
    Managers::LevelManager* levels = Managers::LevelManager::Exists() ? Managers::LevelManager::Instance() : nullptr;
    const LevelData* level = levels ? levels->ActiveLevelData().get() : nullptr;
    if (!level) {
        engine::Log::Error("Wave spawner '" + Owner().Name() + "': no waveData and no level to take it from; "
                           "there are no waves to play");
        return;
    }
    const std::string place = "level " + level->levelName() + ": /waveData: ";
    if (level->waveData.empty()) {
        engine::Log::Error(place + "the level names no wave data; there are no waves to play");
        return;
    }
    waveData = GetWorld().Service<engine::AssetDatabase>().Load<WaveData>(level->waveData);
    if (!waveData)
        engine::Log::Error(place + "the wave data " + level->waveData + " could not be read; there are no waves to play");
}

void WaveSpawner::OnFrame() {
    if (!_registered || _routineActive) return;
    if (!_coreManager) _coreManager.Reset(Managers::CoreManager::Instance());
    if (!_coreManager || !_coreManager->IsGameStarted()) return;
    if (WaveIndex() < 0) {
        engine::Log::Warning("The stored WaveIndex " + std::to_string(WaveIndex()) + " is negative; playing from wave 0");
        SetWaveIndex(0);
    }
    if (WaveIndex() < TotalWaveCount())
        SpawnNextWave();
    else
        _coreManager->WinGame();
}

void WaveSpawner::OnDisabled() {
    // The object's routines end with it; the next idle check may start the wave again.
    _routineActive = false;
}

void WaveSpawner::OnDestroyed() {
    if (IWaveSpawner::Current() == this) IWaveSpawner::Register(nullptr);
}

void WaveSpawner::EndWaveRoutine() {
    _routine.Stop();
    _routineActive = false;
    _miniWaveLiveEnemies.clear();
}

// --- the wave routine ------------------------------------------------------------------------------

void WaveSpawner::SpawnNextWave() {
    const int index = WaveIndex();
    if (!waveData || index < 0 || index >= TotalWaveCount()) return;
    _routine = StartRoutine(PlayWave());
}

engine::Routine WaveSpawner::PlayWave() {
    _routineActive = true;
    const std::shared_ptr<const WaveData> data = waveData;  // the wave stays readable for the whole routine
    const int index = WaveIndex();
    const Wave& wave = data->waves[static_cast<std::size_t>(index)];
    if (wave.skipped) {  // its entry was not a wave (an error line said where): nothing to play
        _routineActive = false;
        SetWaveIndex(index + 1);
        co_return;
    }
    _activeWaveTotalEnemyCount = wave.CalculateTotalEnemies();
    WaveCountDownStarted.Raise();

    float elapsed = 0;
    int previous = -1;
    while (elapsed < wave.startDelay) {
        elapsed += GetWorld().GetTime().DeltaTime();
        const int value = static_cast<int>(wave.startDelay - elapsed);  // truncated toward zero
        if (value != previous) {
            WaveCountDown.Raise(value);
            previous = value;
        }
        co_await engine::NextFrame{};
    }
    WaveStarted.Raise(index);

    for (std::size_t i = 0; i < wave.miniWave.size(); ++i) {
        const MiniWave& mini = wave.miniWave[i];
        const int miniIndex = static_cast<int>(i);
        // The gate counts the enemies that really came: a micro-wave that could not spawn them all must
        // not hold the wave for deaths that can never happen.
        const int spawned = SpawnMiniWave(mini, miniIndex);
        MiniWaveSent.Raise(miniIndex);
        const float initial = static_cast<float>(spawned);
        auto gateShut = [&] {
            PruneVanished();
            return spawned > 0 && static_cast<float>(_miniWaveLiveEnemies[miniIndex]) / initial >= mini.wavePassRatio;
        };
        while (gateShut()) co_await engine::NextFrame{};
    }

    auto anyoneLeft = [this] {
        PruneVanished();
        return !_activeEnemies.empty();
    };
    while (anyoneLeft()) co_await engine::NextFrame{};

    _miniWaveLiveEnemies.clear();
    WaveCompleted.Raise();
    co_await engine::WaitSeconds{nextWaveDelay};

    _routineActive = false;
    _waveDeadCount = 0;
    SetWaveIndex(WaveIndex() + 1);
}

int WaveSpawner::SpawnMiniWave(const MiniWave& mini, int miniIndex) {
    _miniWaveLiveEnemies[miniIndex] = 0;
    int spawned = 0;
    for (const MicroWave& micro : mini.microWaves) spawned += SpawnMicroWave(micro, miniIndex);
    return spawned;
}

int WaveSpawner::SpawnMicroWave(const MicroWave& micro, int miniIndex) {
    if (micro.skipped) return 0;  // its fault was reported when the file was read
    int made = 0;
    for (int k = 0; k < micro.count; ++k) {
        const int index = micro.spawnPointIndex;
        if (index < 0 || index >= static_cast<int>(spawnPoints.size())) {
            engine::Log::Error("There is no spawn point with index " + std::to_string(index));
            return made;
        }
        SpawnPoint* point = spawnPoints[static_cast<std::size_t>(index)].Get();
        if (!point || !point->SpawnArea(micro.type)) {
            engine::Log::Error(micro.Place() + "/spawnPointIndex: spawn point " + std::to_string(index) +
                               (point ? " ('" + point->Owner().Name() + "')" : std::string(" (gone)")) +
                               " has no spawn area for " + TypeName(micro.type) +
                               "; the rest of this micro-wave is skipped");
            return made;
        }
        Enemy* enemy = SpawnOne(micro, point->GetSpawnPoint(micro.type, k), miniIndex);
        if (!enemy) {
            engine::Log::Error(micro.Place() + ": " + micro.Template().path +
                               " did not give an enemy; the rest of this micro-wave is skipped");
            return made;
        }
        ++made;
    }
    return made;
}

Enemy* WaveSpawner::SpawnOne(const MicroWave& micro, engine::Vec3 position, int miniIndex) {
    Enemy* enemy = SpawnEnemy(position, micro.Template());
    if (!enemy) return nullptr;
    enemy->miniWaveIndex = miniIndex;
    ++_miniWaveLiveEnemies[miniIndex];
    _activeEnemies.back().miniWave = miniIndex;
    if (micro.IsCar()) {
        StartCarSetUp(*enemy, micro.carData);
        enemy->enemyMoneyFactor = micro.carData.moneyFactor;
        CarEnemySpawned.Raise();
    } else {
        if (auto* human = enemy->GetComponent<HumanAI>()) human->FactorData(micro.humanData);
        enemy->enemyMoneyFactor = micro.humanData.moneyFactor;
        HumanEnemySpawned.Raise();
    }
    enemy->MoveDummy(true);
    return enemy;
}

Enemy* WaveSpawner::SpawnEnemy(engine::Vec3 position, const engine::TemplateRef& templ) {
    engine::Vec3 toCentre = engine::Vec3(0, position.y, 0) - position;
    const engine::Quat rotation = glm::length(toCentre) > 1e-5f ? engine::math::LookRotation(glm::normalize(toCentre))
                                                                : engine::Quat(1, 0, 0, 0);
    engine::SceneObject* object = engine::Instantiate(GetWorld(), templ, position, rotation, &GetTransform());
    if (!object) return nullptr;
    auto* enemy = object->GetComponent<Enemy>();
    if (!enemy) {
        engine::Log::Error(templ.path + ": the template has no Vortanix.Enemy; the copy is removed");
        GetWorld().DestroyNow(*object);
        return nullptr;
    }
    _activeEnemies.push_back({engine::Ref<Enemy>(enemy), enemy->miniWaveIndex});
    ++_totalActiveEnemies;
    EnemySpawned.Raise();
    return enemy;
}

// --- deaths ----------------------------------------------------------------------------------------

void WaveSpawner::EnemyDied(Enemy& enemy) {
    if (auto it = _miniWaveLiveEnemies.find(enemy.miniWaveIndex); it != _miniWaveLiveEnemies.end()) --it->second;
    _lastKilledEnemy.Reset(&enemy);
    --_totalActiveEnemies;
    ++_waveDeadCount;
    ++_totalDeadCount;
    EnemyKilled.Raise();
    if (enemy.enemyType == EnemyType::Car)
        CarEnemyKilled.Raise();
    else if (enemy.enemyType == EnemyType::Human)
        HumanEnemyKilled.Raise();
}

void WaveSpawner::RemoveEnemy(Enemy& enemy) {
    auto it = std::find_if(_activeEnemies.begin(), _activeEnemies.end(),
                           [&](const ActiveEnemy& a) { return a.enemy.Get() == &enemy; });
    if (it != _activeEnemies.end()) _activeEnemies.erase(it);
}

// A unit removed without dying (a scene change, a tool) never reports a death; waiting for it would
// hold the wave for ever, so it leaves the counts as if it had gone.
void WaveSpawner::PruneVanished() {
    std::erase_if(_activeEnemies, [this](const ActiveEnemy& a) {
        if (a.enemy) return false;
        if (auto it = _miniWaveLiveEnemies.find(a.miniWave); it != _miniWaveLiveEnemies.end()) --it->second;
        --_totalActiveEnemies;
        return true;
    });
}

}  // namespace Vortanix::WaveLogic

ENGINE_TYPE(Vortanix::WaveLogic::WaveSpawner, "Vortanix.WaveLogic.WaveSpawner") {
    using C = Vortanix::WaveLogic::WaveSpawner;
    t.Field("waveData", &C::waveData).Field("spawnPoints", &C::spawnPoints).Field("nextWaveDelay", &C::nextWaveDelay);
    t.Event("WaveCountDown", &C::WaveCountDown).Event("WaveCountDownStarted", &C::WaveCountDownStarted);
    t.Event("WaveStarted", &C::WaveStarted).Event("MiniWaveSent", &C::MiniWaveSent);
    t.Event("WaveCompleted", &C::WaveCompleted).Event("EnemyKilled", &C::EnemyKilled);
    t.Event("EnemySpawned", &C::EnemySpawned).Event("HumanEnemyKilled", &C::HumanEnemyKilled);
    t.Event("HumanEnemySpawned", &C::HumanEnemySpawned).Event("CarEnemyKilled", &C::CarEnemyKilled);
    t.Event("CarEnemySpawned", &C::CarEnemySpawned);
    t.Operation("SpawnNextWave", &C::SpawnNextWave);
}
