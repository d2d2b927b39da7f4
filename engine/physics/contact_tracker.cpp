#include "engine/physics/contact_tracker.h"

#include "engine/core/scene_object.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {
namespace {

// Resting contacts hover around zero separation; a millimetre of slack keeps a box lying on the floor
// from flickering between exit and enter as the solver settles it.
constexpr float kTouchDistance = 0.001f;

Collider* ColliderOf(const btCollisionObject* object, int childIndex) {
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape && shape->isCompound()) {
        auto* compound = static_cast<const btCompoundShape*>(shape);
        int n = compound->getNumChildShapes();
        if (n == 0) return nullptr;
        if (childIndex < 0 || childIndex >= n) childIndex = 0;
        return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
    }
    return shape ? static_cast<Collider*>(shape->getUserPointer()) : nullptr;
}

Vec3 BodyVelocity(const Collider& c) {
    Rigidbody* b = c.AttachedRigidbody();
    return b ? b->VelocityBeforeStep() : Vec3(0);
}

/// Calls `fn` on every live component of the collider's object and, when different, of its body's
/// object; stops as soon as either collider of the pair is gone.
template <class Fn>
void ForTargets(Collider& self, const Ref<Collider>& a, const Ref<Collider>& b, Fn&& fn) {
    SceneObject* objects[2] = {&self.Owner(), nullptr};
    if (Rigidbody* body = self.AttachedRigidbody(); body && &body->Owner() != &self.Owner())
        objects[1] = &body->Owner();
    for (SceneObject* o : objects) {
        if (!o) continue;
        Ref<SceneObject> alive(o);
        for (std::size_t i = 0; alive && i < o->Components().size(); ++i) {
            if (!a || !b) return;
            Component* c = o->Components()[i].get();
            if (c->IsActiveAndEnabled()) fn(*c);
        }
    }
}

}  // namespace

void ContactTracker::Gather(btCollisionDispatcher& dispatcher, std::map<Key, Pair>& out) const {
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
            const bool swap = c1->Serial() < c0->Serial();
            Collider* a = swap ? c1 : c0;
            Collider* b = swap ? c0 : c1;
            Pair& pair = out[{a->Serial(), b->Serial()}];
            if (!pair.a) {
                pair.a.Reset(a);
                pair.b.Reset(b);
                pair.trigger = a->isTrigger || b->isTrigger;
            }
            if (pair.trigger) continue;
            // Bullet's normal points from body 1 toward body 0; store it from b toward a.
            Vec3 normal = FromBt(p.m_normalWorldOnB);
            ContactPoint cp;
            cp.separation = p.getDistance();
            cp.thisCollider = a;
            cp.otherCollider = b;
            cp.point = FromBt(swap ? p.getPositionWorldOnA() : p.getPositionWorldOnB());
            cp.normal = swap ? -normal : normal;
            pair.points.push_back(cp);
        }
    }
}

void ContactTracker::Update(btCollisionDispatcher& dispatcher) {
    std::map<Key, Pair> current;
    Gather(dispatcher, current);

    struct Pending {
        Key key;
        Phase phase;
        Ref<Collider> a, b;
        bool trigger;
        std::vector<ContactPoint> points;
    };
    std::vector<Pending> events;
    events.reserve(current.size() + 8);
    auto old = _pairs.begin();
    for (auto& [key, pair] : current) {
        while (old != _pairs.end() && old->first < key) {
            events.push_back({old->first, Phase::Exit, old->second.a, old->second.b, old->second.trigger, {}});
            ++old;
        }
        bool existed = old != _pairs.end() && old->first == key;
        if (existed) ++old;
        events.push_back({key, existed ? Phase::Stay : Phase::Enter, pair.a, pair.b, pair.trigger, pair.points});
    }
    for (; old != _pairs.end(); ++old)
        events.push_back({old->first, Phase::Exit, old->second.a, old->second.b, old->second.trigger, {}});
    _pairs = std::move(current);

    for (auto& e : events) {
        Collider* a = e.a.Get();
        Collider* b = e.b.Get();
        if (!a || !b) continue;
        // A handler earlier in this pass may have taken a collider out (its exit went out then).
        if (e.phase != Phase::Exit && !_pairs.count(e.key)) continue;
        Deliver(e.phase, *a, *b, e.trigger, e.points);
    }
}

void ContactTracker::Forget(Collider& c) {
    std::vector<Pair> leaving;
    for (auto it = _pairs.begin(); it != _pairs.end();) {
        if (it->second.a == &c || it->second.b == &c) {
            leaving.push_back(std::move(it->second));
            it = _pairs.erase(it);
        } else {
            ++it;
        }
    }
    // Called from the collider's OnDisabled, before a destroyed collider's handle is released, so
    // both sides are still there to hear the exit.
    for (auto& p : leaving)
        if (Collider* a = p.a.Get())
            if (Collider* b = p.b.Get()) Deliver(Phase::Exit, *a, *b, p.trigger, {});
}

void ContactTracker::Deliver(Phase phase, Collider& a, Collider& b, bool trigger,
                             const std::vector<ContactPoint>& pointsOfA) {
    Ref<Collider> ga(&a), gb(&b);
    if (trigger) {
        auto call = [&](Collider& self, Collider& other) {
            ForTargets(self, ga, gb, [&](Component& comp) {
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
        Collision col = makeCollision(self, other, mirrored);
        ForTargets(self, ga, gb, [&](Component& comp) {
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
