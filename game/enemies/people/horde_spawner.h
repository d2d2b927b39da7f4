#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/enemies/base/enemy_human_data.h"

namespace Vortanix {

class Enemy;

/// One kind of person in a horde and how many of it are kept alive at once.
struct HordeGroup {
    EnemyHumanData person;
    int alive = 10;
};

/// Keeps an arena full of people for trying the enemies by hand and for measuring: takes people from
/// the object pool at points on a rectangle outside the arena, turns them toward the centre and starts
/// their dummy walk-in, and tops every group up to its count as people die and are put away.
class HordeSpawner : public engine::Component {
public:
    std::vector<HordeGroup> groups;
    /// Half size (x, z) of the rectangle the people appear on, around `centre`.
    engine::Vec2 spawnHalfExtents{27, 31};
    engine::Vec3 centre{0};
    /// Seconds between two spawn rounds, and people made per round at most.
    float spawnInterval = 0.1f;
    int spawnsPerRound = 4;
    /// Copies made ahead per group at creation (0: as many as the group keeps alive).
    int prewarm = 0;

    /// People of a group alive now.
    int AliveCount(std::size_t group) const;
    /// Takes one person of a group from the pool and starts its walk-in; null when none can be made.
    Enemy* SpawnOne(std::size_t group);

    void OnCreated() override;
    void OnFrame() override;

private:
    struct GroupState {
        std::vector<engine::Ref<Enemy>> members;
        bool broken = false;
        bool checked = false;
    };
    bool Check(std::size_t group, engine::SceneObject& person);
    void Prune(GroupState& state) const;
    engine::Vec3 RandomEdgePoint() const;

    std::vector<GroupState> _state;
    float _timer = 0;
    std::size_t _nextGroup = 0;
};

}  // namespace Vortanix
