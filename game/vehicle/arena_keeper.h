#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace Vortanix {

/// Brings a car back into play when it has left the arena: driven or rammed over a wall, or through
/// the floor. Outside the playable rectangle (`arenaHalfExtents` around `centre`) or below
/// `lowestHeight` for longer than `maxOutsideTime`, the car is put back, level and still, where it
/// stood at its first frame, with one information line. Without it a car that fell out would fall for
/// ever and its game could never end.
class ArenaKeeper : public engine::Component {
public:
    engine::Vec3 centre{0};
    /// Half size (x, z) of the playable rectangle (the inner faces of the walls). [Unit: wu] [Limits: > 0]
    engine::Vec2 arenaHalfExtents{24, 28};
    /// [Unit: wu]
    float lowestHeight = -3;
    /// [Unit: s] [Limits: >= 0]
    float maxOutsideTime = 1.5f;

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    bool IsOutside(engine::Vec3 p) const;
    void PutBack();

    engine::Vec3 _startPosition{0};
    engine::Quat _startRotation{1, 0, 0, 0};
    float _outsideTime = 0;
};

}  // namespace Vortanix
