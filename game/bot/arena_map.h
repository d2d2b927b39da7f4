#pragma once

#include <vector>

#include "engine/core/math.h"

namespace engine {
class World;
}

namespace Vortanix::Bot {

/// The arena's fixed obstacles (walls, crates, barriers, pillars: colliders on objects tagged
/// "Obstacle") as flat footprints on the ground, read once per level the way a player learns the
/// layout. Answers how far the car can drive in a direction before it would touch one.
class ArenaMap {
public:
    /// Reads the footprints of the world's obstacle colliders, replacing what was read before.
    void Read(engine::World& world, float carRadius);
    /// World units from `from` (x, z) along the unit `direction` before a car of the read radius
    /// touches an obstacle; `limit` when nothing is that close. A direction leading out of an
    /// obstacle the car already touches is free.
    float Clearance(engine::Vec2 from, engine::Vec2 direction, float limit) const;
    bool Empty() const { return _boxes.empty() && _circles.empty(); }

private:
    struct Box {
        engine::Vec2 centre;
        engine::Vec2 axisX, axisZ;  // unit, in world x/z
        engine::Vec2 half;          // grown by the car's radius
    };
    struct Circle {
        engine::Vec2 centre;
        float radius;  // grown by the car's radius
    };
    std::vector<Box> _boxes;
    std::vector<Circle> _circles;
};

}  // namespace Vortanix::Bot
