#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/contact_tracker.h"
#include "engine/physics/pair_rules.h"
#include "engine/physics/trigger_touch.h"

namespace engine::physics {

/// Where the own objects of trigger colliders ("sensors": bullets, detection spheres, zones) live,
/// out of Bullet's world. In the world's tree broadphase every moving sensor cost a re-insertion each
/// step and its pairs were searched for, filtered and hashed again each step (a detection sphere over
/// a crowd holds a hundred of them). Here one sweep along x over the sensors and the world's objects,
/// kept in the order of the step before, finds each step's sensor pairs; the same pair rules and the
/// same touch tests decide them: exact tests for simple shapes, else Bullet's narrow phase, whose
/// state a pair keeps while the boxes meet. Sensor pairs are tested older object first, as the
/// broadphase ordered them. Internal to the physics module.
class TriggerSpace {
public:
    explicit TriggerSpace(btCollisionConfiguration& config);
    ~TriggerSpace();
    TriggerSpace(const TriggerSpace&) = delete;
    TriggerSpace& operator=(const TriggerSpace&) = delete;

    /// A trigger collider's own object, which stays out of Bullet's world.
    void AddSensor(btCollisionObject& o);
    /// An object of Bullet's world, which sensors may touch.
    void AddSolid(btCollisionObject& o);
    /// Either kind leaves; its pairs end.
    void Remove(btCollisionObject& o);

    /// Finds and tests the step's sensor pairs. Runs inside the world's step, right after the world's
    /// own pair pass (the boxes of its objects are then up to date and nothing has moved yet).
    void Detect(btCollisionWorld& world);
    /// The touching collider pairs that the last Detect found.
    const std::vector<ContactTracker::Touch>& Touches() const { return _touches; }
    void ClearTouches() { _touches.clear(); }

    /// What `world.contactTest(&probe, cb)` would have found among the sensors, reported to `cb`.
    void ContactTest(btCollisionWorld& world, btCollisionObject& probe, btCollisionWorld::ContactResultCallback& cb) const;
    /// What `world.rayTest(from, to, cb)` would have found among the sensors; `cb` keeps the nearest
    /// hit of both passes.
    void RayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) const;

private:
    struct Slot {
        btCollisionObject* object = nullptr;  // null: free, or left and still in the sweep order
        std::uint64_t arrival = 0;
        bool sensor = false;
        bool arrived = false;  // not yet sorted into the sweep order
        int narrowPairs = 0;   // entries in _narrow
        ObjectInfo info;
        bool heard = false;  // Heard(info), as of step heardStep
        std::uint64_t heardStep = 0;
        PartFrames parts;  // its body's parts' frames, for the exact touch tests
    };
    /// What the sweep reads of an object, packed: its box and layers.
    struct Box {
        float minX, maxX, minY, maxY, minZ, maxZ;
        std::uint32_t layerBits, collideMask;
        int slot;
    };
    /// A pair that Bullet's narrow phase decides, by the arrivals of its objects (older first).
    using Key = std::pair<std::uint64_t, std::uint64_t>;
    struct NarrowPair {
        int slot0, slot1;
        btCollisionAlgorithm* algorithm = nullptr;
        std::uint64_t seen = 0;
    };

    /// The boxes the sweep has reached and not yet passed, by layer (only layers that meet are
    /// looked at); solids on more than one layer together.
    struct Active {
        std::array<std::vector<Box>, 32> byLayer;
        std::uint32_t layers = 0;  // layers whose list is not empty
        std::vector<Box> mixed;
        void Clear();
        void Add(const Box& box);
    };

    int Add(btCollisionObject& o, bool sensor);
    /// This step's boxes and pair facts of the objects that stay; leavers drop out of the order.
    void Refresh();
    void DropLeavers();
    /// The sweep order by the boxes' low x: the order of the step before, nearly right, mended in
    /// place; the objects that arrived since, sorted and merged in.
    void Sort();
    void Sweep(btCollisionWorld& world);
    /// A pair whose boxes and layers meet: the pair rules, then its touch test.
    void Consider(int sensor, int other, btCollisionWorld& world);
    /// Heard(info) of the slot, found once a step and only for slots in a pair.
    bool IsHeard(Slot& s);
    void Narrow(int first, int second, btCollisionWorld& world);
    /// Ends the narrow pairs whose boxes no longer meet and reads the touches of the others.
    void FinishNarrow();
    void DestroyNarrow(NarrowPair& pair);
    static void SensorBox(const btCollisionObject& o, btVector3& min, btVector3& max);
    static bool Meet(const Box& a, const Box& b) {
        // Along x the sweep has seen them meet.
        return a.minY <= b.maxY && b.minY <= a.maxY && a.minZ <= b.maxZ && b.minZ <= a.maxZ &&
               (a.layerBits & b.collideMask) != 0 && (b.layerBits & a.collideMask) != 0;
    }
    /// Calls Consider for every box of `active` on a layer in `box`'s mask that meets `box` (`box`
    /// being the sensor when `boxIsSensor`), passed boxes dropped on the way.
    void MeetActive(Active& active, const Box& box, bool boxIsSensor, btCollisionWorld& world);

    std::unique_ptr<btCollisionDispatcher> _dispatcher;  // the narrow pairs' algorithms and manifolds
    std::vector<Slot> _slots;
    std::vector<Box> _boxes;  // by slot
    std::vector<int> _free;
    std::vector<int> _leaving;  // left since the last Refresh; free after it
    std::vector<int> _order;
    std::vector<int> _arrivals, _merged;  // scratch of Sort
    Active _activeSensors, _activeSolids;  // scratch of Sweep
    std::map<Key, NarrowPair> _narrow;
    std::vector<ContactTracker::Touch> _touches;
    std::uint64_t _arrival = 0;
    std::uint64_t _step = 0;
    int _sensorCount = 0;
};

}  // namespace engine::physics
