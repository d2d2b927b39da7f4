#pragma once
#include <cstdint>
#include <span>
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
    /// Surfaces closer than this touch [Unit: wu]. Resting contacts hover around zero separation; a
    /// millimetre of slack keeps a box lying on the floor from flickering between exit and enter.
    static constexpr float kTouchDistance = 0.001f;
    /// Two colliders found touching without a Bullet manifold (trigger overlaps tested directly).
    struct Touch {
        Collider* a;
        Collider* b;
    };
    /// Reads the dispatcher's manifolds after a step and delivers the changes.
    void Update(btCollisionDispatcher& dispatcher);
    /// As Update, with `touches` (trigger pairs found touching this step) counted as well.
    void Update(btCollisionDispatcher& dispatcher, const std::vector<Touch>& touches);
    /// A collider leaves the simulation: its open pairs exit now, while both sides still exist.
    void Forget(Collider& c);
    std::size_t PairCount() const { return _pairs.size() - _closed; }

private:
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    struct Pair {
        Key key;
        Collider* rawA = nullptr;  // alive while the step's manifolds are read
        Collider* rawB = nullptr;
        Ref<Collider> a, b;  // a has the smaller serial
        bool trigger = false;
        bool closed = false;  // a collider of it left (Forget); dropped at the next Update
        // Its points, seen from a: a run of the step's points (kept flat, so that no pair holds
        // storage of its own to be made and freed each step).
        std::uint32_t firstPoint = 0, pointCount = 0;
    };
    enum class Phase { Enter, Stay, Exit };
    struct Pending {
        Phase phase;
        std::size_t pair;    // an enter or stay: its place in _pairs
        Ref<Collider> a, b;  // an exit: its colliders (the pair is gone)
        bool trigger;
    };

    /// This step's touching pairs, sorted by key, one entry per pair.
    void Gather(btCollisionDispatcher& dispatcher, const std::vector<Touch>& touches, std::vector<Pair>& out);
    /// A pair closes: its colliders' counts of open pairs go down (Collider::_openContacts).
    static void Unlink(const Pair& pair);
    /// Calls the hooks of both sides of a live pair; `a` and `b` are the pair's own handles, which must
    /// stay in place while the handlers run.
    static void Deliver(Phase phase, const Ref<Collider>& a, const Ref<Collider>& b, bool trigger,
                        std::span<const ContactPoint> pointsOfA);

    // Open pairs sorted by key (a flat array: the whole set is rebuilt and compared every step), and
    // between steps the closed ones that Forget left in place.
    std::vector<Pair> _pairs;
    std::vector<Key> _keys;  // the keys of _pairs, compact
    std::size_t _closed = 0;
    std::vector<ContactPoint> _points;    // the points of the pairs in _pairs, while they are delivered
    std::vector<ContactPoint> _gathered;  // scratch of Gather: the step's points as the manifolds gave them
    std::vector<Pair> _current;  // kept between steps so its storage is reused
    std::vector<Pending> _events;
    std::vector<std::uint32_t> _order;  // scratch of Gather: the step's pairs by key
    std::vector<std::uint64_t> _words, _wordScratch;
    std::vector<std::pair<Key, std::uint32_t>> _wide;
    std::vector<Pair> _merged;
};

}  // namespace engine::physics
