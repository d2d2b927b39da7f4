#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/pool/ipoolable.h"

namespace Vortanix {

class Enemy;

/// Takes a hostile unit out of the game when it can no longer reach it: one that has wandered farther
/// than `maxDistance` from `centre` (well beyond the spawn points: knocked off course during its
/// straight drive-in, say), or that has stayed outside the arena for longer than `maxOutsideTime`.
/// Outside means on the "Outsider" layer of its walk-in, or, when `arenaHalfExtents` is set, beyond
/// the arena's playable rectangle on either layer (a person pushed back over a wall after its walk-in
/// ended is on its normal layer, and its agent cannot bring it back). Such a unit would keep its wave from ever ending, so it
/// is counted as a kill by the wave spawner, drops nothing, is named in one information line, and is
/// removed (back to the object pool when it came from there).
class OutOfPlayRemover : public engine::Component, public engine::pool::IPoolable {
public:
    /// Farthest horizontal distance from `centre` a unit may go. [Unit: wu] [Limits: > 0]
    float maxDistance = 70;
    engine::Vec3 centre{0};
    /// Longest stay outside the arena. [Unit: s] [Limits: > 0]
    float maxOutsideTime = 15;
    /// Half size (x, z) of the arena's playable rectangle around `centre` (the inner faces of its
    /// walls). Zero on either axis: only the "Outsider" layer counts as outside. [Unit: wu] [Limits: >= 0]
    engine::Vec2 arenaHalfExtents{0};

    /// Seconds the unit has spent outside the arena in one go.
    float OutsideTime() const { return _outsideTime; }

    void OnCreated() override;
    void OnFrame() override;
    void OnSpawned() override { _outsideTime = 0; }

private:
    bool IsOutside(engine::Vec3 p) const;
    void Remove(const char* why);

    Enemy* _enemy = nullptr;
    float _outsideTime = 0;
    int _outsiderLayer = -1;
};

}  // namespace Vortanix
