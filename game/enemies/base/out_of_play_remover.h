#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/pool/ipoolable.h"

namespace Vortanix {

class Enemy;

/// Takes a hostile unit out of the game when it can no longer reach it: one that has wandered farther
/// than `maxDistance` from `centre` (well beyond the spawn points: knocked off course during its
/// straight drive-in, say), or that has stayed outside the arena (on the "Outsider" layer of its
/// walk-in) for longer than `maxOutsideTime`. Such a unit would keep its wave from ever ending, so it
/// is counted as a kill by the wave spawner, drops nothing, is named in one information line, and is
/// removed (back to the object pool when it came from there).
class OutOfPlayRemover : public engine::Component, public engine::pool::IPoolable {
public:
    /// Farthest horizontal distance from `centre` a unit may go. [Unit: wu] [Limits: > 0]
    float maxDistance = 70;
    engine::Vec3 centre{0};
    /// Longest stay outside the arena. [Unit: s] [Limits: > 0]
    float maxOutsideTime = 15;

    /// Seconds the unit has spent outside the arena in one go.
    float OutsideTime() const { return _outsideTime; }

    void OnCreated() override;
    void OnFrame() override;
    void OnSpawned() override { _outsideTime = 0; }

private:
    void Remove(const char* why);

    Enemy* _enemy = nullptr;
    float _outsideTime = 0;
};

}  // namespace Vortanix
