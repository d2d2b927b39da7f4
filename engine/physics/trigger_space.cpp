/*
 * Finds which colliders touch a sensor in a step and keeps the pairs in a list. Detect refreshes
 * the boxes, sorts the slots by low x and sweeps them. A pair whose boxes meet goes through the
 * pair rules to an exact test or, failing that, to a narrow phase with its own dispatcher, whose
 * contacts are read last. A slot id indexes both the slots and the boxes and is stored in the
 * object's user index 2. Step stamps tell current pairs from stale ones. The queries run apart
 * from the sweep, straight over the slots.
 */
#include "engine/physics/trigger_space.h"

#include <algorithm>

#include "engine/physics/trigger_touch.h"

namespace engine::physics {

TriggerSpace::TriggerSpace(btCollisionConfiguration& config)
    : _dispatcher(std::make_unique<btCollisionDispatcher>(&config)) {}

// The algorithms occupy the dispatcher's memory, so they must go while it still stands; members
// are destroyed only after this body.
TriggerSpace::~TriggerSpace() {
    for (auto& [key, pair] : _narrow) DestroyNarrow(pair);
}

// --- membership ----------------------------------------------------------------------------------

void TriggerSpace::AddSensor(btCollisionObject& o) {
    Add(o, true);
    ++_sensorCount;
}

void TriggerSpace::AddSolid(btCollisionObject& o) { Add(o, false); }

int TriggerSpace::Add(btCollisionObject& o, bool sensor) {
    int id;
    if (_free.empty()) {
        id = static_cast<int>(_slots.size());
        _slots.emplace_back();
        _boxes.emplace_back();
    } else {
        id = _free.back();
        _free.pop_back();
    }
    Slot& s = _slots[id];
    // A recycled slot must not keep its former object's state. heardStep returns to 0, which
    // matches no sweep, as Detect raises _step to at least 1 first.
    s = Slot{};
    s.object = &o;
    // Arrival numbers are not reused as ids are, so a new object in an old slot cannot match a
    // former narrow pair's key.
    s.arrival = ++_arrival;
    s.sensor = sensor;
    s.arrived = true;
    o.setUserIndex2(id);
    _order.push_back(id);
    return id;
}

void TriggerSpace::Remove(btCollisionObject& o) {
    const int id = o.getUserIndex2();
    // Unknown objects are ignored. The pointer comparison also rejects an index that now belongs
    // to another object.
    if (id < 0 || id >= static_cast<int>(_slots.size()) || _slots[id].object != &o) return;
    Slot& s = _slots[id];
    if (s.narrowPairs > 0) {
        for (auto it = _narrow.begin(); it != _narrow.end();) {
            if (it->second.slot0 == id || it->second.slot1 == id) {
                DestroyNarrow(it->second);
                it = _narrow.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (s.sensor) --_sensorCount;
    s.object = nullptr;
    o.setUserIndex2(-1);
    // The id still stands in _order, so it is not free yet. Were it reused at once, Add would
    // append it a second time and the sweep would visit the object twice.
    _leaving.push_back(id);
}

// --- the step's pairs ----------------------------------------------------------------------------

void TriggerSpace::SensorBox(const btCollisionObject& o, btVector3& min, btVector3& max) {
    // The box the world's broadphase gave the object, with the contact threshold around the shape.
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    o.getCollisionShape()->getAabb(o.getWorldTransform(), min, max);
    min -= threshold;
    max += threshold;
}

void TriggerSpace::Detect(btCollisionWorld& world) {
    _touches.clear();
    // Raised before any pair is looked at, because the seen and heardStep stamps are compared with
    // it.
    ++_step;
    if (_sensorCount == 0) {
        // Nothing to sweep for: the order only forgets its leavers (the next sweep sorts the rest).
        if (!_leaving.empty()) DropLeavers();
    } else {
        Refresh();
        Sort();
        Sweep(world);
    }
    // Must follow the sweep: a narrow pair without this step's stamp is ended here.
    FinishNarrow();
}

void TriggerSpace::DropLeavers() {
    // Ids leave the order before they are freed, so none can be handed out while still listed.
    std::erase_if(_order, [this](int id) { return !_slots[id].object; });
    _free.insert(_free.end(), _leaving.begin(), _leaving.end());
    _leaving.clear();
}

void TriggerSpace::Refresh() {
    std::size_t kept = 0;
    _arrivals.clear();
    for (int id : _order) {
        Slot& s = _slots[id];
        if (!s.object) continue;
        btVector3 min(1, 1, 1), max(-1, -1, -1);  // out of the broadphase: meets nothing
        if (s.sensor) {
            SensorBox(*s.object, min, max);
        } else if (const btBroadphaseProxy* proxy = s.object->getBroadphaseHandle()) {
            min = proxy->m_aabbMin;
            max = proxy->m_aabbMax;
        }
        // Described anew at every refresh, so the sweep works with the object's current layers and
        // mask.
        s.info = Describe(s.object);
        _boxes[id] = Box{min.x(), max.x(), min.y(), max.y(), min.z(), max.z(), s.info.layerBits, s.info.collideMask, id};
        if (s.arrived) {
            s.arrived = false;
            _arrivals.push_back(id);
        } else {
            // Compacts in place: kept never passes the read position, so no unread id is
            // overwritten.
            _order[kept++] = id;
        }
    }
    // Arrivals are now in _arrivals alone, so Sort has to run before the sweep to bring them back.
    _order.resize(kept);
    _free.insert(_free.end(), _leaving.begin(), _leaving.end());
    _leaving.clear();
}

void TriggerSpace::Sort() {
    auto lowX = [this](int id) { return _boxes[id].minX; };
    // Most objects moved a little since the last step: an insertion sort mends that in one pass.
    for (std::size_t i = 1; i < _order.size(); ++i) {
        const int id = _order[i];
        const float x = lowX(id);
        std::size_t j = i;
        // Shifts larger entries up by one: low x values 1, 4, 3 become 1, 3, 4 after a single
        // move. The strict comparison leaves equal values in their former order.
        for (; j > 0 && lowX(_order[j - 1]) > x; --j) _order[j] = _order[j - 1];
        _order[j] = id;
    }
    if (_arrivals.empty()) return;
    // Arrivals land anywhere (a bullet fired, a unit from the pool): sorted apart, then merged.
    auto byLowX = [&](int a, int b) { return lowX(a) < lowX(b); };
    std::stable_sort(_arrivals.begin(), _arrivals.end(), byLowX);
    _merged.resize(_order.size() + _arrivals.size());
    std::merge(_order.begin(), _order.end(), _arrivals.begin(), _arrivals.end(), _merged.begin(), byLowX);
    // Swapping instead of copying leaves the old buffer as scratch for the next merge.
    std::swap(_order, _merged);
    _arrivals.clear();
}

void TriggerSpace::Active::Clear() {
    // m &= m - 1 drops the lowest set bit (1010 becomes 1000), so only lists marked in layers are
    // cleared. That suffices because a layer's bit is taken away only once its list is empty.
    for (std::uint32_t m = layers; m; m &= m - 1) byLayer[static_cast<std::size_t>(__builtin_ctz(m))].clear();
    layers = 0;
    mixed.clear();
}

void TriggerSpace::Active::Add(const Box& box) {
    if (box.layerBits == 0) return;  // a body without solids meets nothing
    // True for more than one bit: 0110 & 0101 leaves 0100, while 0100 & 0011 leaves 0. A box on
    // several layers goes into one shared list, since a copy in each layer's list could be met
    // more than once.
    if ((box.layerBits & (box.layerBits - 1)) != 0) {
        mixed.push_back(box);
        return;
    }
    const int layer = __builtin_ctz(box.layerBits);
    byLayer[static_cast<std::size_t>(layer)].push_back(box);
    layers |= box.layerBits;
}

void TriggerSpace::MeetActive(Active& active, const Box& box, bool boxIsSensor, btCollisionWorld& world) {
    auto visit = [&](std::vector<Box>& list) {
        for (std::size_t i = 0; i < list.size();) {
            const Box& other = list[i];
            // Boxes come in rising low x, so one that ends at 4 when the sweep stands at 5 cannot
            // meet a later box either. Those that remain started no later than this box, so they
            // overlap it along x and Meet need not check that.
            if (other.maxX < box.minX) {  // passed for good
                list[i] = list.back();
                list.pop_back();
                // The last box has moved into place i, so i stays put to look at it next.
                continue;
            }
            if (Meet(box, other)) {
                if (boxIsSensor)
                    Consider(box.slot, other.slot, world);
                else
                    Consider(other.slot, box.slot, world);
            }
            ++i;
        }
    };
    // m is a copy, so clearing bits of active.layers inside the loop does not disturb the walk.
    for (std::uint32_t m = active.layers & box.collideMask; m; m &= m - 1) {
        const int layer = __builtin_ctz(m);
        std::vector<Box>& list = active.byLayer[static_cast<std::size_t>(layer)];
        visit(list);
        if (list.empty()) active.layers &= ~(1u << layer);
    }
    // This list is not picked by layer, so its boxes rely on Meet for the mask test.
    if (!active.mixed.empty()) visit(active.mixed);
}

void TriggerSpace::Sweep(btCollisionWorld& world) {
    _activeSensors.Clear();
    _activeSolids.Clear();
    int sensorsAhead = _sensorCount;
    for (int id : _order) {
        const Box& box = _boxes[id];
        if (box.layerBits == 0) continue;  // a body without solids meets nothing
        if (sensorsAhead == 0 && _activeSensors.layers == 0 && _activeSensors.mixed.empty()) break;  // solids alone from here on
        // A box meets the active ones before it joins them, so it never meets itself and a pair
        // comes up once, at the later box. Solids are compared with sensors only. Of two sensors,
        // the one reached earlier is passed as the sensor.
        MeetActive(_activeSensors, box, false, world);
        if (_slots[id].sensor) {
            MeetActive(_activeSolids, box, true, world);
            _activeSensors.Add(box);
            --sensorsAhead;
        } else {
            _activeSolids.Add(box);
        }
    }
}

bool TriggerSpace::IsHeard(Slot& s) {
    if (s.heardStep != _step) {
        s.heard = Heard(s.info);
        s.heardStep = _step;
    }
    return s.heard;
}

void TriggerSpace::Consider(int sensor, int other, btCollisionWorld& world) {
    Slot& a = _slots[sensor];
    Slot& b = _slots[other];
    if (!PairWanted(a.info, b.info)) return;
    // A ribbon's trigger boxes on the floor or among a crowd's limbs: nobody would be told.
    if (!IsHeard(a) && !IsHeard(b)) return;
    // Ordering by age makes the pair independent of which box the sweep reached first. Arrivals 7
    // and 3 give the key (3, 7) in either case, so a pair finds its stored state again when the
    // objects change places along x.
    const bool aFirst = a.arrival < b.arrival;
    const int first = aFirst ? sensor : other;
    const int second = aFirst ? other : sensor;
    // A true result settles the pair here; otherwise it goes on to the narrow phase.
    if (TriggerTouches(_slots[first].object, _slots[second].object, _touches, &_slots[first].parts,
                       &_slots[second].parts, _step))
        return;
    Narrow(first, second, world);
}

void TriggerSpace::Narrow(int first, int second, btCollisionWorld& world) {
    Slot& s0 = _slots[first];
    Slot& s1 = _slots[second];
    // Returns the existing entry if the pair met in the step before, together with its algorithm.
    auto [it, made] = _narrow.try_emplace(Key{s0.arrival, s1.arrival});
    NarrowPair& pair = it->second;
    if (made) {
        pair.slot0 = first;
        pair.slot1 = second;
        ++s0.narrowPairs;
        ++s1.narrowPairs;
    }
    // Without this stamp FinishNarrow would drop the pair and its algorithm at the end of the
    // step.
    pair.seen = _step;
    // As the world's own near callback runs a pair.
    const btCollisionObject* o0 = s0.object;
    const btCollisionObject* o1 = s1.object;
    if (!_dispatcher->needsCollision(o0, o1)) return;
    btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
    btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
    // Looked up once and then kept, so the algorithm's state carries over between steps. Its
    // contacts land in manifolds of _dispatcher, where FinishNarrow reads them.
    if (!pair.algorithm) pair.algorithm = _dispatcher->findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!pair.algorithm) return;
    btManifoldResult result(&w0, &w1);
    pair.algorithm->processCollision(&w0, &w1, world.getDispatchInfo(), &result);
}

void TriggerSpace::FinishNarrow() {
    // Stale pairs go first: destroying their algorithms releases their manifolds, so the loop
    // below does not read old contacts as touches.
    for (auto it = _narrow.begin(); it != _narrow.end();) {
        if (it->second.seen == _step) {
            ++it;
            continue;
        }
        --_slots[it->second.slot0].narrowPairs;
        --_slots[it->second.slot1].narrowPairs;
        DestroyNarrow(it->second);
        it = _narrow.erase(it);
    }
    const int manifolds = _dispatcher->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = _dispatcher->getManifoldByIndexInternal(m);
        for (int i = 0; i < manifold->getNumContacts(); ++i) {
            const btManifoldPoint& p = manifold->getContactPoint(i);
            // Bullet also keeps points of shapes that are close but still apart, so a contact
            // point alone is no touch.
            if (p.getDistance() > ContactTracker::kTouchDistance) continue;
            Collider* c0 = ColliderOf(manifold->getBody0(), p.m_index0);
            Collider* c1 = ColliderOf(manifold->getBody1(), p.m_index1);
            // Runs once per contact point, so the same two colliders can be listed several times.
            if (c0 && c1 && c0 != c1) _touches.push_back({c0, c1});
        }
    }
}

void TriggerSpace::DestroyNarrow(NarrowPair& pair) {
    if (!pair.algorithm) return;
    // The memory belongs to the dispatcher, so the destructor is called by hand and only then is
    // the block given back; delete would be wrong here. The map entry is left to the caller.
    pair.algorithm->~btCollisionAlgorithm();
    _dispatcher->freeCollisionAlgorithm(pair.algorithm);
    pair.algorithm = nullptr;
}

// --- queries -------------------------------------------------------------------------------------

void TriggerSpace::ContactTest(btCollisionWorld& world, btCollisionObject& probe,
                               btCollisionWorld::ContactResultCallback& cb) const {
    btVector3 lo, hi;
    probe.getCollisionShape()->getAabb(probe.getWorldTransform(), lo, hi);
    // Walks the slots instead of the sweep order and computes the boxes afresh, so sensors added
    // or moved since the last Detect are found where they are now.
    for (const Slot& s : _slots) {
        if (!s.object || !s.sensor || s.object == &probe) continue;
        btVector3 min, max;
        SensorBox(*s.object, min, max);
        if (!TestAabbAgainstAabb2(lo, hi, min, max)) continue;
        // The filter groups the world gave a trigger's object when it lived there.
        btBroadphaseProxy standIn(min, max, s.object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        if (!cb.needsCollision(&standIn)) continue;
        world.contactPairTest(&probe, s.object, cb);
    }
}

void TriggerSpace::RayTest(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb) const {
    const btTransform fromFrame(btQuaternion::getIdentity(), from), toFrame(btQuaternion::getIdentity(), to);
    for (const Slot& s : _slots) {
        // A hit at fraction 0 lies at the start of the ray, and nothing can be nearer.
        if (cb.m_closestHitFraction == btScalar(0)) return;
        if (!s.object || !s.sensor) continue;
        btVector3 min, max, normal;
        SensorBox(*s.object, min, max);
        // btRayAabb reads this as the farthest fraction of interest and overwrites it with the
        // box's entry point. With a nearest hit at 0.4, a box entered at 0.6 is skipped. The local
        // copy keeps a mere box hit from shortening the callback's ray.
        btScalar reach = cb.m_closestHitFraction;
        if (!btRayAabb(from, to, min, max, reach, normal)) continue;
        btBroadphaseProxy standIn(min, max, s.object, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        if (!cb.needsCollision(&standIn)) continue;
        btCollisionWorld::rayTestSingle(fromFrame, toFrame, s.object, s.object->getCollisionShape(),
                                        s.object->getWorldTransform(), cb);
    }
}

}  // namespace engine::physics
