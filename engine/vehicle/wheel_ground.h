#pragma once
#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {
class World;
}

namespace engine::vehicle {

/// The collision objects wheels of a given ground layer mask may stand on, gathered from the whole
/// physics world once per step (a World service). A crowd of people and the trigger volumes round
/// every car fill the broadphase where the wheels search it; the few objects on the ground layers are
/// cheaper to try one by one. A mask with more than `kMostObjects` candidates is not gathered (the
/// caller searches the broadphase as before).
class WheelGround {
public:
    static constexpr std::size_t kMostObjects = 64;

    explicit WheelGround(World& world) : _world(world) {}

    /// The step moved on: the lists are gathered again at their next use.
    void Invalidate() {
        for (List& l : _lists) l.fresh = false;
    }
    /// Non-trigger objects with a contact response on the layers of `mask`, in the world's order; null
    /// when there are more than kMostObjects.
    const std::vector<const btCollisionObject*>* For(std::uint32_t mask);

private:
    struct List {
        std::uint32_t mask;
        bool fresh;
        bool tooMany;
        std::vector<const btCollisionObject*> objects;
    };
    void Gather(List& list);

    World& _world;
    std::vector<List> _lists;
};

}  // namespace engine::vehicle
