#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset_refs.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "game/core/iaction.h"
#include "game/core/singleton.h"
#include "game/enemies/base/iwave_spawner.h"
#include "game/enemies/waves/wave_data.h"
#include "game/economy/collectables/iwave_counts.h"

namespace Managers {
class CoreManager;
}

namespace Vortanix {
class Enemy;
}

namespace Vortanix::WaveLogic {

class SpawnPoint;

/// Plays the waves of a WaveData one after another while a game runs: a countdown, then the wave's
/// mini-waves, each held back until enough of the one before has died, then the wait for the last
/// enemy, a pause, and the next wave. The index of the next wave is kept in the settings store
/// ("WaveIndex"), so progress survives a restart; past the last wave the game is won, and the index
/// goes back to 0 for the next level. A lost (or otherwise ended) game ends the running wave.
/// Every step is announced through the callbacks below, also by name through the action manager.
///
/// `waveData` set on the object wins; without it the spawner plays the waves the loaded level names
/// (LevelData's `waveData`), and with neither it has nothing to play.
class WaveSpawner : public Helpers::Singleton<WaveSpawner>,
                    public Core::Interfaces::IAction,
                    public IWaveSpawner,
                    public IWaveCounts {
public:
    std::shared_ptr<const WaveData> waveData;
    /// Addressed by MicroWave::spawnPointIndex.
    std::vector<engine::Ref<SpawnPoint>> spawnPoints;
    /// Seconds of pause after a wave is completed.
    float nextWaveDelay = 2;

    /// Seconds left in the countdown, in whole seconds, each time the value changes (4, 3, 2, 1, 0 for 5 s).
    engine::Event<int> WaveCountDown;
    engine::Event<> WaveCountDownStarted;
    /// Zero-based index of the wave that starts.
    engine::Event<int> WaveStarted;
    /// Zero-based index of the mini-wave just spawned.
    engine::Event<int> MiniWaveSent;
    engine::Event<> WaveCompleted;
    engine::Event<> EnemyKilled;
    engine::Event<> EnemySpawned;
    engine::Event<> HumanEnemyKilled;
    engine::Event<> HumanEnemySpawned;
    engine::Event<> CarEnemyKilled;
    engine::Event<> CarEnemySpawned;

    /// The stored index of the next wave to play.
    int WaveIndex() const override;
    /// Number of waves in `waveData` (0 without it).
    int TotalWaveCount() const;
    /// +1 per spawn, -1 per death.
    int TotalActiveEnemies() const { return _totalActiveEnemies; }
    /// Spawned and not yet dead; the wave ends when none is left (units removed without dying leave it too).
    std::vector<Enemy*> ActiveEnemies() const;
    /// Kills since the current wave began.
    int WaveDeadCount() const { return _waveDeadCount; }
    /// Kills since the spawner was made.
    int TotalDeadCount() const override { return _totalDeadCount; }
    /// Enemies the current wave plans.
    int ActiveWaveTotalEnemyCount() const { return _activeWaveTotalEnemyCount; }
    /// The most recent kill; empty when none, or when it is gone.
    Enemy* lastKilledEnemy() const { return _lastKilledEnemy.Get(); }
    /// A wave routine is running.
    bool IsWaveRunning() const { return _routineActive; }

    /// Starts the wave routine of the stored index when there is wave data and the index is below the
    /// wave count; otherwise nothing.
    void SpawnNextWave();
    /// A new copy of `templ` at `position` under the spawner, facing the arena centre, counted active.
    /// Null after an error line when the copy cannot be made or carries no Enemy.
    Enemy* SpawnEnemy(engine::Vec3 position, const engine::TemplateRef& templ);
    void EnemyDied(Enemy& enemy) override;
    void RemoveEnemy(Enemy& enemy) override;

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    engine::Routine PlayWave();
    engine::Routine CountDown(float startDelay);
    int SpawnMiniWave(const MiniWave& mini, int miniIndex);
    int SpawnMicroWave(const MicroWave& micro, int miniIndex);
    Enemy* SpawnOne(const MicroWave& micro, engine::Vec3 position, int miniIndex);
    void PruneVanished();
    void EndWaveRoutine();
    void FindLevelWaveData();
    void SetWaveIndex(int index);

    struct ActiveEnemy {
        engine::Ref<Enemy> enemy;
        int miniWave = 0;  // kept here too: a unit that vanishes can no longer be asked
    };

    engine::Ref<Managers::CoreManager> _coreManager;
    std::vector<ActiveEnemy> _activeEnemies;
    std::map<int, int> _miniWaveLiveEnemies;
    engine::Ref<Enemy> _lastKilledEnemy;
    int _totalActiveEnemies = 0;
    int _waveDeadCount = 0;
    int _totalDeadCount = 0;
    int _activeWaveTotalEnemyCount = 0;
    bool _routineActive = false;
    bool _registered = false;
    bool _levelDataLooked = false;
    engine::RoutineHandle _routine;
    engine::ScopedConnection _onGameStarted, _onGameWin, _onGameLost;
};

}  // namespace Vortanix::WaveLogic
