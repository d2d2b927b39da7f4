#pragma once

namespace Vortanix {

class Enemy;

/// What an enemy tells the wave spawner about itself. The spawner registers itself while it exists;
/// without one, kills are simply not counted.
class IWaveSpawner {
public:
    virtual ~IWaveSpawner() {
        if (_current == this) _current = nullptr;
    }
    /// Counts the kill and announces it.
    virtual void EnemyDied(Enemy& enemy) = 0;
    /// Takes the enemy off the active list.
    virtual void RemoveEnemy(Enemy& enemy) = 0;

    /// The registered spawner, null when the scene has none.
    static IWaveSpawner* Current() { return _current; }
    /// Makes `spawner` the current one (null clears); a spawner unregisters itself when destroyed.
    static void Register(IWaveSpawner* spawner) { _current = spawner; }

private:
    static inline IWaveSpawner* _current = nullptr;
};

}  // namespace Vortanix
