#include "engine/physics/contact_tracker.h"

#include <algorithm>
#include <array>

#include "engine/core/scene_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/pair_rules.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {
namespace {

Vec3 BodyVelocity(const Collider& c) {
    Rigidbody* b = c.AttachedRigidbody();
    return b ? b->VelocityBeforeStep() : Vec3(0);
}

/// The objects whose components hear the collider's contacts: its own and, when different, its body's.
std::array<SceneObject*, 2> TargetObjects(Collider& self) {
    std::array<SceneObject*, 2> objects{&self.Owner(), nullptr};
    if (Rigidbody* body = self.AttachedRigidbody(); body && &body->Owner() != &self.Owner())
        objects[1] = &body->Owner();
    return objects;
}

/// Whether any component of those objects overrides `hook` (most colliders have none: a crowd's
/// bodies, the floor; and a turret's range hears enters and exits, not the stays of all it holds), so
/// the pair's side need not be built or walked.
bool AnyListener(Collider& self, ContactHook hook) {
    // The collider's own object first: when it listens, the body need not be looked up.
    if (self.Owner().HasContactHook(hook)) return true;
    const Rigidbody* body = self.AttachedRigidbody();
    return body && &body->Owner() != &self.Owner() && body->Owner().HasContactHook(hook);
}

/// Calls `fn` on every live component of the collider's object and, when different, of its body's
/// object that overrides `hook` (the others would run only the empty default); stops as soon
/// as either collider of the pair is gone. Both objects live while `self` (one of the two) does: a
/// body's object is the collider's own or one above it, and an object goes with what is below it. So
/// the pair's handles are the only liveness checks, and no new handle is taken per delivery.
template <class Fn>
void ForTargets(Collider& self, const Ref<Collider>& a, const Ref<Collider>& b, ContactHook hook, Fn&& fn) {
    // Only a handler can end either side, so the handles are read again after each one that ran.
    for (SceneObject* o : TargetObjects(self)) {
        if (!o || !o->HasContactListeners()) continue;
        if (!a || !b) return;
        // By index: a handler may add a listener, which joins the end of the list.
        for (std::size_t i = 0; i < o->ContactListeners().size(); ++i) {
            Component* c = o->ContactListeners()[i];
            if (!c->HasContactHook(hook) || !c->IsActiveAndEnabled()) continue;
            fn(*c);
            if (!a || !b) return;
        }
    }
}

/// Bits needed to write `v`.
int BitWidth(std::uint64_t v) { return v == 0 ? 0 : 64 - __builtin_clzll(v); }

/// Sorts `words` by their bits [lowBit, highBit), stably: the words come in the order of their low
/// bits, so those need no pass. Eight bits a pass, each counted in one read of the words up front, and
/// a pass whose digit all words share is skipped.
void RadixSort(std::vector<std::uint64_t>& words, std::vector<std::uint64_t>& scratch, int lowBit, int highBit) {
    constexpr int kDigitBits = 8;
    constexpr int kBuckets = 1 << kDigitBits;
    const int passes = (highBit - lowBit + kDigitBits - 1) / kDigitBits;
    if (passes <= 0 || words.size() < 2) return;
    if (words.size() < 64) {  // too few for the counting to pay
        std::sort(words.begin(), words.end());
        return;
    }
    std::array<std::array<std::uint32_t, kBuckets>, 64 / kDigitBits> counts{};
    for (std::uint64_t w : words)
        for (int p = 0; p < passes; ++p) ++counts[p][(w >> (lowBit + p * kDigitBits)) & (kBuckets - 1)];
    scratch.resize(words.size());
    for (int p = 0; p < passes; ++p) {
        const int shift = lowBit + p * kDigitBits;
        auto& count = counts[p];
        if (count[(words[0] >> shift) & (kBuckets - 1)] == words.size()) continue;  // one digit for all
        std::uint32_t start = 0;
        for (auto& c : count) {
            const std::uint32_t n = c;
            c = start;
            start += n;
        }
        for (std::uint64_t w : words) scratch[count[(w >> shift) & (kBuckets - 1)]++] = w;
        words.swap(scratch);
    }
}

}  // namespace

void ContactTracker::Gather(btCollisionDispatcher& dispatcher, const std::vector<Touch>& touches,
                            std::vector<Pair>& out) {
    out.clear();
    _gathered.clear();
    auto open = [&](Collider* c0, Collider* c1, bool& swapped) -> Pair& {
        swapped = c1->Serial() < c0->Serial();
        Collider* a = swapped ? c1 : c0;
        Collider* b = swapped ? c0 : c1;
        const Key key{a->Serial(), b->Serial()};
        // A manifold's points come one after another, so the pair is nearly always the last one.
        if (out.empty() || out.back().key != key) {
            Pair& p = out.emplace_back();
            p.key = key;
            p.rawA = a;
            p.rawB = b;
            p.trigger = a->isTrigger || b->isTrigger;
        }
        return out.back();
    };
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int n = manifold->getNumContacts();
        for (int i = 0; i < n; ++i) {
            const btManifoldPoint& p = manifold->getContactPoint(i);
            if (p.getDistance() > kTouchDistance) continue;
            Collider* c0 = ColliderOf(manifold->getBody0(), p.m_index0);
            Collider* c1 = ColliderOf(manifold->getBody1(), p.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            bool swap = false;
            Pair& pair = open(c0, c1, swap);
            if (pair.trigger) continue;
            // Bullet's normal points from body 1 toward body 0; store it from b toward a.
            Vec3 normal = FromBt(p.m_normalWorldOnB);
            ContactPoint cp;
            cp.separation = p.getDistance();
            cp.thisCollider = pair.rawA;
            cp.otherCollider = pair.rawB;
            cp.point = FromBt(swap ? p.getPositionWorldOnA() : p.getPositionWorldOnB());
            cp.normal = swap ? -normal : normal;
            if (pair.pointCount == 0) pair.firstPoint = static_cast<std::uint32_t>(_gathered.size());
            _gathered.push_back(cp);
            ++pair.pointCount;
        }
    }
    for (const Touch& t : touches) {
        if (!t.a || !t.b || t.a == t.b) continue;
        bool swap = false;
        open(t.a, t.b, swap);
    }
    // Sorted by key through a small index (pairs are heavy to move), the points of a pair seen in
    // more than one manifold merged in the order the manifolds gave them.
    bool sorted = true;
    std::uint64_t highest = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i > 0 && !(out[i - 1].key < out[i].key)) sorted = false;
        highest = std::max(highest, out[i].key.second);  // the larger serial of each pair
    }
    if (sorted) {
        std::swap(_points, _gathered);
        return;
    }
    std::vector<std::uint32_t>& order = _order;
    order.clear();
    const int serialBits = BitWidth(highest);
    const int indexBits = BitWidth(out.size());
    if (2 * serialBits + indexBits <= 64) {
        // Both serials and the pair's place in one word: the words sort by key, ties in the order
        // gathered, and a radix sort of them does not compare at all.
        std::vector<std::uint64_t>& words = _words;
        words.clear();
        for (std::uint64_t i = 0; i < out.size(); ++i)
            words.push_back(((out[i].key.first << serialBits | out[i].key.second) << indexBits) | i);
        RadixSort(words, _wordScratch, indexBits, indexBits + 2 * serialBits);
        const std::uint64_t indexMask = (std::uint64_t{1} << indexBits) - 1;
        for (std::uint64_t w : words) order.push_back(static_cast<std::uint32_t>(w & indexMask));
    } else {  // serials too large to pack with the places
        std::vector<std::pair<Key, std::uint32_t>>& wide = _wide;
        wide.clear();
        for (std::uint32_t i = 0; i < out.size(); ++i) wide.emplace_back(out[i].key, i);
        std::sort(wide.begin(), wide.end());
        for (const auto& [key, index] : wide) order.push_back(index);
    }
    std::vector<Pair>& merged = _merged;
    merged.clear();
    merged.reserve(out.size());
    _points.clear();
    for (std::uint32_t index : order) {
        Pair& from = out[index];
        // The pair's points follow on from those of its earlier runs, in the order gathered.
        const auto first = _gathered.begin() + from.firstPoint;
        const std::uint32_t count = from.pointCount;
        if (merged.empty() || merged.back().key != from.key) {
            merged.push_back(std::move(from));
            merged.back().firstPoint = static_cast<std::uint32_t>(_points.size());
            merged.back().pointCount = 0;
        }
        _points.insert(_points.end(), first, first + count);
        merged.back().pointCount += count;
    }
    std::swap(out, merged);
    merged.clear();
}

void ContactTracker::Unlink(const Pair& pair) {
    if (Collider* a = pair.a.Get()) --a->_openContacts;
    if (Collider* b = pair.b.Get()) --b->_openContacts;
}

void ContactTracker::Update(btCollisionDispatcher& dispatcher) { Update(dispatcher, {}); }

void ContactTracker::Update(btCollisionDispatcher& dispatcher, const std::vector<Touch>& touches) {
    std::vector<Pair>& current = _current;
    Gather(dispatcher, touches, current);

    std::vector<Pending>& events = _events;
    events.clear();
    events.reserve(current.size() + _pairs.size());
    auto exit = [&](Pair& old) {
        if (old.closed) return;  // its exit went out when a collider left (Forget)
        Unlink(old);
        events.push_back({Phase::Exit, 0, std::move(old.a), std::move(old.b), old.trigger});
    };
    auto old = _pairs.begin();
    for (std::size_t i = 0; i < current.size(); ++i) {
        Pair& pair = current[i];
        while (old != _pairs.end() && old->key < pair.key) exit(*old++);
        if (old != _pairs.end() && old->key == pair.key && old->closed) ++old;  // closed, and touching anew
        const bool existed = old != _pairs.end() && old->key == pair.key;
        if (existed) {
            // The handles of a pair that stays are carried over rather than taken anew.
            pair.a = std::move(old->a);
            pair.b = std::move(old->b);
            ++old;
        } else {
            pair.a.Reset(pair.rawA);
            pair.b.Reset(pair.rawB);
            ++pair.rawA->_openContacts;
            ++pair.rawB->_openContacts;
        }
        events.push_back({existed ? Phase::Stay : Phase::Enter, i, {}, {}, pair.trigger});
        pair.rawA = pair.rawB = nullptr;
    }
    while (old != _pairs.end()) exit(*old++);
    std::swap(_pairs, current);
    current.clear();
    _keys.resize(_pairs.size());
    for (std::size_t i = 0; i < _pairs.size(); ++i) _keys[i] = _pairs[i].key;
    _closed = 0;

    // Nothing moves _pairs or _events while the handlers run (Forget closes pairs where they stand), so
    // their handles serve delivery as they are.
    for (auto& e : events) {
        const Ref<Collider>* a = &e.a;
        const Ref<Collider>* b = &e.b;
        std::span<const ContactPoint> points;
        if (e.phase != Phase::Exit) {
            // A handler earlier in this pass may have taken a collider out: its exit went out then,
            // and its pairs were closed where they stand.
            const Pair& pair = _pairs[e.pair];
            if (pair.closed) continue;
            a = &pair.a;
            b = &pair.b;
            points = std::span<const ContactPoint>(_points).subspan(pair.firstPoint, pair.pointCount);
        }
        if (!*a || !*b) continue;
        Deliver(e.phase, *a, *b, e.trigger, points);
    }
    events.clear();
}

void ContactTracker::Forget(Collider& c) {
    // Most colliders that leave (a spent shot, a unit back in the pool) have no open pair: their
    // count says so without a look at the pairs.
    if (c._openContacts <= 0) return;
    // The others find theirs in the compact copy of the keys and close them where they stand (the
    // next Update drops them), so a spent shot that leaves moves no pair.
    const std::uint64_t serial = c.Serial();
    std::vector<std::size_t> leaving;
    for (std::size_t i = 0; i < _keys.size() && static_cast<int>(leaving.size()) < c._openContacts; ++i)
        if ((_keys[i].first == serial || _keys[i].second == serial) && !_pairs[i].closed) leaving.push_back(i);
    for (std::size_t i : leaving) {
        _pairs[i].closed = true;
        ++_closed;
        Unlink(_pairs[i]);
    }
    // Called from the collider's OnDisabled, before a destroyed collider's handle is released, so
    // both sides are still there to hear the exit.
    for (std::size_t i : leaving) {
        const Pair& p = _pairs[i];
        if (p.a && p.b) Deliver(Phase::Exit, p.a, p.b, p.trigger, {});
    }
}

void ContactTracker::Deliver(Phase phase, const Ref<Collider>& ga, const Ref<Collider>& gb, bool trigger,
                             std::span<const ContactPoint> pointsOfA) {
    Collider& a = *ga.Get();
    Collider& b = *gb.Get();
    // Whether each side listens, found once: only a handler that ran can have changed the other side's
    // components, so the second side is looked at again only then.
    // In the order of Phase.
    constexpr ContactHook kTriggerHooks[3] = {ContactHook::TriggerEnter, ContactHook::TriggerStay,
                                              ContactHook::TriggerExit};
    constexpr ContactHook kCollisionHooks[3] = {ContactHook::CollisionEnter, ContactHook::CollisionStay,
                                                ContactHook::CollisionExit};
    const ContactHook hook = (trigger ? kTriggerHooks : kCollisionHooks)[static_cast<int>(phase)];
    bool listens[2] = {AnyListener(a, hook), AnyListener(b, hook)};
    if (!listens[0] && !listens[1]) return;
    auto listening = [&](Collider& self) {
        if (&self == &b && listens[0]) listens[1] = AnyListener(b, hook);
        return listens[&self == &b ? 1 : 0];
    };
    if (trigger) {
        auto call = [&](Collider& self, Collider& other) {
            if (!ga || !gb || !listening(self)) return;
            ForTargets(self, ga, gb, hook, [&](Component& comp) {
                switch (phase) {
                    case Phase::Enter: comp.OnTriggerEnter(other); break;
                    case Phase::Stay: comp.OnTriggerStay(other); break;
                    case Phase::Exit: comp.OnTriggerExit(other); break;
                }
            });
        };
        call(a, b);
        call(b, a);
        return;
    }

    auto makeCollision = [&](Collider& self, Collider& other, bool mirrored) {
        Collision col;
        col.collider = &other;
        col.rigidbody = other.AttachedRigidbody();
        col.thisCollider = &self;
        col.relativeVelocity = BodyVelocity(self) - BodyVelocity(other);
        col.contacts.reserve(pointsOfA.size());
        for (const ContactPoint& p : pointsOfA) {
            ContactPoint q = p;
            if (mirrored) {
                q.normal = -p.normal;
                q.thisCollider = &self;
                q.otherCollider = &other;
            }
            col.contacts.push_back(q);
        }
        return col;
    };
    auto call = [&](Collider& self, Collider& other, bool mirrored) {
        if (!ga || !gb || !listening(self)) return;
        Collision col = makeCollision(self, other, mirrored);
        ForTargets(self, ga, gb, hook, [&](Component& comp) {
            switch (phase) {
                case Phase::Enter: comp.OnCollisionEnter(col); break;
                case Phase::Stay: comp.OnCollisionStay(col); break;
                case Phase::Exit: comp.OnCollisionExit(col); break;
            }
        });
    };
    call(a, b, false);
    call(b, a, true);
}

}  // namespace engine::physics
