#pragma once
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/ref.h"
#include "engine/physics/collision.h"

namespace engine::physics {

class Collider;

/// Turns the touching pairs of each step into enter / stay / exit calls. A pair is two colliders
/// (not two Bullet objects), so a body's child colliders report their own contacts. Calls go to the
/// components of each collider's object and, when different, of its attached body's object, in the
/// order of the colliders' creation. Handlers may destroy anything: events are collected first and
/// each is checked again just before it is delivered.
class ContactTracker {
public:
    /// Reads the dispatcher's manifolds after a step and delivers the changes.
    void Update(btCollisionDispatcher& dispatcher);
    /// A collider leaves the simulation: its open pairs exit now, while both sides still exist.
    void Forget(Collider& c);
    std::size_t PairCount() const { return _pairs.size(); }

private:
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    struct Pair {
        Ref<Collider> a, b;  // a has the smaller serial
        bool trigger = false;
        std::vector<ContactPoint> points;  // seen from a
    };
    enum class Phase { Enter, Stay, Exit };

    void Gather(btCollisionDispatcher& dispatcher, std::map<Key, Pair>& out) const;
    static void Deliver(Phase phase, Collider& a, Collider& b, bool trigger, const std::vector<ContactPoint>& pointsOfA);

    std::map<Key, Pair> _pairs;
    std::uint64_t _generation = 0;
};

}  // namespace engine::physics
