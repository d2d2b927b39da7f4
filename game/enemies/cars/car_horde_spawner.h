#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/enemies/base/enemy_car_data.h"

namespace Vortanix {

class Enemy;

/// One kind of hostile car in a horde and how many of it are kept alive at once.
struct CarHordeGroup {
    EnemyCarData car;
    int alive = 3;
};

/// Keeps an arena supplied with hostile cars for trying them by hand and for measuring, as the horde
/// spawner does with people: makes cars from their templates at points on a rectangle outside the
/// arena, turns them toward the centre, applies their wave data and starts their drive-in, and tops
/// every group up as cars die and are removed.
class CarHordeSpawner : public engine::Component {
public:
    std::vector<CarHordeGroup> groups;
    /// Half size (x, z) of the rectangle the cars appear on, around `centre`.
    engine::Vec2 spawnHalfExtents{32, 36};
    engine::Vec3 centre{0};
    /// Seconds before the first cars come, between two spawn rounds, and cars made per round at most.
    float firstSpawnDelay = 1;
    float spawnInterval = 1;
    int spawnsPerRound = 2;
    /// Least distance between a new car and the other cars of the horde. [Unit: wu]
    float spawnClearance = 6;

    /// Cars of a group alive now.
    int AliveCount(std::size_t group) const;
    /// Makes one car of a group and starts its drive-in; null when none can be made.
    Enemy* SpawnOne(std::size_t group);

    void OnCreated() override;
    void OnFrame() override;

private:
    struct GroupState {
        std::vector<engine::Ref<Enemy>> members;
        bool broken = false;
        bool checked = false;
    };
    bool Check(std::size_t group, engine::SceneObject& car);
    void Prune(GroupState& state) const;
    bool FindSpawnPoint(engine::Vec3& at) const;
    engine::Vec3 RandomEdgePoint() const;

    std::vector<GroupState> _state;
    float _timer = 0;
    bool _started = false;
    std::size_t _nextGroup = 0;
};

}  // namespace Vortanix
