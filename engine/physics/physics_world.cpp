#include "engine/physics/physics_world.h"

#include <algorithm>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/dynamics_world.h"
#include "engine/physics/indexed_pair_cache.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"

namespace engine::physics {
namespace {

/// What the pair rules need to know of one Bullet object.
struct ObjectInfo {
    Rigidbody* body = nullptr;
    Collider* collider = nullptr;  // own object of a static or trigger collider
    bool trigger = false;
    bool dynamic = false;
    bool solidless = false;  // a body with no solid collider touches nothing itself
    std::uint32_t layerBits = 1;
    std::uint32_t collideMask = 0xFFFFFFFFu;
    bool known = false;
};

/// Fills in the layers of a collider's own object or a body alone (true), or nothing for another
/// object (false): what LayersMeet reads, without the rest of Describe.
bool ReadLayers(const btCollisionObject* o, ObjectInfo& info) {
    if (o->getUserIndex() == 1) {
        const auto* c = static_cast<const Collider*>(o->getUserPointer());
        info.layerBits = 1u << c->CachedLayer();
        info.collideMask = c->CachedCollideMask();
        return true;
    }
    if (o->getUserIndex() == 2) {
        const auto* b = static_cast<const Rigidbody*>(o->getUserPointer());
        info.layerBits = b->LayerBits();
        info.collideMask = b->CollideMask();
        return true;
    }
    return false;
}

ObjectInfo Describe(const btCollisionObject* o) {
    ObjectInfo info;
    info.known = ReadLayers(o, info);
    if (o->getUserIndex() == 1) {
        auto* c = static_cast<Collider*>(o->getUserPointer());
        info.collider = c;
        info.body = c->AttachedRigidbody();
        info.trigger = o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE;
    } else if (o->getUserIndex() == 2) {
        auto* b = static_cast<Rigidbody*>(o->getUserPointer());
        info.body = b;
        info.dynamic = !b->IsKinematic();
        info.solidless = info.layerBits == 0;
    }
    return info;
}

/// Which pairs are worth a narrow phase: never a body with itself, solids only when something in the
/// pair is dynamic, triggers with anything (static or kinematic included) but two unattached triggers.
bool PairWanted(const ObjectInfo& a, const ObjectInfo& b) {
    if (!a.known || !b.known) return true;
    if (a.body && a.body == b.body) return false;
    if (a.solidless || b.solidless) return false;
    if (!a.trigger && !b.trigger) return a.dynamic || b.dynamic;
    if (a.trigger && b.trigger) return a.body || b.body;
    return true;
}

bool LayersMeet(const ObjectInfo& a, const ObjectInfo& b) {
    return (a.layerBits & b.collideMask) != 0 && (b.layerBits & a.collideMask) != 0;
}

/// A kinematic body, or the own object of a static solid collider: what PairWanted calls neither
/// dynamic nor a trigger.
bool StillSolid(const btCollisionObject* o) {
    if (o->getUserIndex() == 2) return static_cast<const Rigidbody*>(o->getUserPointer())->IsKinematic();
    if (o->getUserIndex() == 1) return !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    return false;
}

struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (!o0 || !o1) return true;
        // Solids that do not move by themselves never meet (see PairWanted): a dense crowd of kinematic
        // bodies on a static floor makes these the commonest pairs there are, so they are settled before
        // the full description of both.
        if (StillSolid(o0) && StillSolid(o1)) return false;
        // Layers that never meet keep a pair out of the cache too (a detection sphere that sees one
        // layer among a crowd of another): the narrow phase's own test of them stays the one that
        // counts, and an object whose layers change is looked at again (PhysicsWorld::Refilter).
        // Those crowds make this the next commonest outcome, so it is read before the rest.
        ObjectInfo a, b;
        if (ReadLayers(o0, a) && ReadLayers(o1, b) && !LayersMeet(a, b)) return false;
        a = Describe(o0);
        b = Describe(o1);
        return PairWanted(a, b);
    }
};

/// The world's dispatcher, which also carries the trigger overlaps settled without Bullet's narrow
/// phase during the current step.
struct Dispatcher : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    std::vector<ContactTracker::Touch> touches;
};

void ClearManifolds(btBroadphasePair& pair) {
    if (!pair.m_algorithm) return;
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
}

/// Distance from `p` (in the shape's frame) to the surface of a sphere, box or capsule, negative
/// inside; false for any other shape.
bool DistanceToShape(const btCollisionShape& shape, const btVector3& p, float& distance) {
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            distance = p.length() - static_cast<const btSphereShape&>(shape).getRadius();
            return true;
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            const btVector3 q(btFabs(p.x()) - h.x(), btFabs(p.y()) - h.y(), btFabs(p.z()) - h.z());
            const btVector3 outside(btMax(q.x(), 0.f), btMax(q.y(), 0.f), btMax(q.z(), 0.f));
            distance = outside.length() + btMin(btMax(q.x(), btMax(q.y(), q.z())), 0.f);
            return true;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            const int up = capsule.getUpAxis();
            btVector3 onAxis(0, 0, 0);
            onAxis[up] = btClamped(p[up], -capsule.getHalfHeight(), capsule.getHalfHeight());
            distance = (p - onAxis).length() - capsule.getRadius();
            return true;
        }
        default: return false;
    }
}

bool IsSimpleShape(const btCollisionShape& shape) {
    const int type = shape.getShapeType();
    return type == SPHERE_SHAPE_PROXYTYPE || type == BOX_SHAPE_PROXYTYPE || type == CAPSULE_SHAPE_PROXYTYPE;
}

bool ChildPairWanted(const btCollisionShape* s0, const btCollisionShape* s1);

/// The touching colliders of a trigger pair made of a sphere and a sphere, box or capsule, or a body
/// built of those, tested exactly and without contact manifolds: all a trigger needs is "touching or
/// not", and a sphere on the floor or beside a body is the commonest trigger pair there is. Appends
/// them to `touches`; false (nothing appended) for shapes of other kinds, which Bullet's narrow
/// phase decides.
bool SimpleTriggerTouches(const btCollisionObject* o0, const btCollisionObject* o1,
                          std::vector<ContactTracker::Touch>& touches) {
    const btCollisionShape* s0 = o0->getCollisionShape();
    const btCollisionShape* s1 = o1->getCollisionShape();
    if (!s0 || !s1) return false;
    if (s0->getShapeType() != SPHERE_SHAPE_PROXYTYPE) {
        std::swap(o0, o1);
        std::swap(s0, s1);
        if (s0->getShapeType() != SPHERE_SHAPE_PROXYTYPE) return false;
    }
    auto* sphere = static_cast<Collider*>(s0->getUserPointer());
    if (!sphere) return false;
    const btVector3 centre = o0->getWorldTransform().getOrigin();
    const float radius = static_cast<const btSphereShape*>(s0)->getRadius();
    auto touching = [&](const btCollisionShape& shape, const btTransform& frame) {
        float distance = 0;
        DistanceToShape(shape, frame.invXform(centre), distance);
        return distance - radius <= ContactTracker::kTouchDistance;
    };
    if (!s1->isCompound()) {
        auto* other = static_cast<Collider*>(s1->getUserPointer());
        if (!other || !IsSimpleShape(*s1)) return false;
        if (touching(*s1, o1->getWorldTransform())) touches.push_back({sphere, other});
        return true;
    }
    const auto* compound = static_cast<const btCompoundShape*>(s1);
    const int n = compound->getNumChildShapes();
    for (int i = 0; i < n; ++i)
        if (!IsSimpleShape(*compound->getChildShape(i))) return false;
    for (int i = 0; i < n; ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        auto* other = static_cast<Collider*>(child->getUserPointer());
        // The same per-collider layer rule the compound's own narrow phase applies.
        if (!other || !ChildPairWanted(s0, child)) continue;
        if (touching(*child, o1->getWorldTransform() * compound->getChildTransform(i)))
            touches.push_back({sphere, other});
    }
    return true;
}

/// Squared distance from `p` to the box of half extents `h` centred on the origin (0 inside).
float SquaredDistanceToBox(const btVector3& p, const btVector3& h) {
    float sum = 0;
    for (int i = 0; i < 3; ++i) {
        const float out = btFabs(p[i]) - h[i];
        if (out > 0) sum += out * out;
    }
    return sum;
}

/// Squared distance from the segment [a, b] to the box of half extents `h` centred on the origin.
/// Between the points where the segment crosses the planes of the box's faces, the squared distance is
/// one quadratic, whose least value on that piece is found exactly.
float SquaredSegmentToBox(const btVector3& a, const btVector3& b, const btVector3& h) {
    const btVector3 d = b - a;
    float cuts[8] = {0, 1};
    int n = 2;
    for (int i = 0; i < 3; ++i) {
        if (btFabs(d[i]) < 1e-12f) continue;
        for (const float face : {-h[i], h[i]}) {
            const float t = (face - a[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i)  // at most eight
        for (int j = i; j > 0 && cuts[j - 1] > cuts[j]; --j) std::swap(cuts[j - 1], cuts[j]);
    float best = btMin(SquaredDistanceToBox(a, h), SquaredDistanceToBox(b, h));
    for (int k = 0; k + 1 < n; ++k) {
        const float t0 = cuts[k], t1 = cuts[k + 1];
        if (t1 <= t0) continue;
        const btVector3 mid = a + d * (0.5f * (t0 + t1));
        float quadratic = 0, linear = 0;
        for (int i = 0; i < 3; ++i) {
            if (btFabs(mid[i]) <= h[i]) continue;  // inside this slab over the whole piece
            const float face = mid[i] > 0 ? h[i] : -h[i];
            quadratic += d[i] * d[i];
            linear += 2 * d[i] * (a[i] - face);
        }
        const float t = quadratic > 0 ? btClamped(-linear / (2 * quadratic), t0, t1) : t0;
        best = btMin(best, SquaredDistanceToBox(a + d * t, h));
    }
    return best;
}

/// The touching colliders of a trigger pair made of a box and a sphere, a capsule, or a body built of
/// those, tested exactly as SimpleTriggerTouches does; false (nothing appended) for other shapes. The
/// edge volumes and rams that are boxes meet a crowd of capsules.
bool BoxTriggerTouches(const btCollisionObject* o0, const btCollisionObject* o1,
                       std::vector<ContactTracker::Touch>& touches) {
    const btCollisionShape* s0 = o0->getCollisionShape();
    const btCollisionShape* s1 = o1->getCollisionShape();
    if (!s0 || !s1) return false;
    if (s0->getShapeType() != BOX_SHAPE_PROXYTYPE) {
        std::swap(o0, o1);
        std::swap(s0, s1);
        if (s0->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
    }
    auto* box = static_cast<Collider*>(s0->getUserPointer());
    if (!box) return false;
    auto roundish = [](const btCollisionShape& shape) {
        return shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE || shape.getShapeType() == CAPSULE_SHAPE_PROXYTYPE;
    };
    const btTransform& boxFrame = o0->getWorldTransform();
    const btVector3 half = static_cast<const btBoxShape*>(s0)->getHalfExtentsWithMargin();
    auto touching = [&](const btCollisionShape& shape, const btTransform& frame) {
        btVector3 a = frame.getOrigin(), b = a;
        float radius;
        if (shape.getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
            radius = static_cast<const btSphereShape&>(shape).getRadius();
        } else {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            const btVector3 axis = frame.getBasis().getColumn(capsule.getUpAxis()) * capsule.getHalfHeight();
            a -= axis;
            b += axis;
            radius = capsule.getRadius();
        }
        const float reach = radius + ContactTracker::kTouchDistance;
        return SquaredSegmentToBox(boxFrame.invXform(a), boxFrame.invXform(b), half) <= reach * reach;
    };
    if (!s1->isCompound()) {
        auto* other = static_cast<Collider*>(s1->getUserPointer());
        if (!other || !roundish(*s1)) return false;
        if (touching(*s1, o1->getWorldTransform())) touches.push_back({box, other});
        return true;
    }
    const auto* compound = static_cast<const btCompoundShape*>(s1);
    const int n = compound->getNumChildShapes();
    for (int i = 0; i < n; ++i)
        if (!roundish(*compound->getChildShape(i))) return false;
    for (int i = 0; i < n; ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        auto* other = static_cast<Collider*>(child->getUserPointer());
        if (!other || !ChildPairWanted(s0, child)) continue;
        if (touching(*child, o1->getWorldTransform() * compound->getChildTransform(i)))
            touches.push_back({box, other});
    }
    return true;
}

/// Layers are checked per step rather than when the broadphase pair is made, so a layer change
/// counts from the next step; a pair whose layers do not meet loses its contact points.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    ObjectInfo a = Describe(o0), b = Describe(o1);
    if (a.known && b.known && (!LayersMeet(a, b) || !PairWanted(a, b))) {
        ClearManifolds(pair);
        return;
    }
    // Trigger pairs of simple shapes skip the narrow phase; the tracker hears of them directly.
    auto& touches = static_cast<Dispatcher&>(dispatcher).touches;
    if (a.known && b.known && (a.trigger || b.trigger) &&
        (SimpleTriggerTouches(o0, o1, touches) || BoxTriggerTouches(o0, o1, touches))) {
        ClearManifolds(pair);
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
}

/// The same layer test between the single colliders of two compound bodies (or a compound and a
/// collider), so a body whose colliders sit on different layers meets each by its own layer.
bool ChildPairWanted(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* c0 = static_cast<const Collider*>(s0->getUserPointer());
    auto* c1 = static_cast<const Collider*>(s1->getUserPointer());
    if (!c0 || !c1) return true;
    return ((1u << c0->CachedLayer()) & c1->CachedCollideMask()) != 0;
}

/// Bullet's own kinematic velocities for a body kept out of its world. A body that moved without
/// turning (a bullet in straight flight) skips the rotation difference and its arc cosine, and reads
/// no spin rather than the rounding noise of an unchanged rotation.
void SaveKinematicState(btRigidBody& body, float dt) {
    const btTransform& was = body.getInterpolationWorldTransform();
    const btTransform& now = body.getWorldTransform();
    btVector3 linear, angular(0, 0, 0);
    if (was.getBasis() == now.getBasis())
        linear = (now.getOrigin() - was.getOrigin()) / dt;
    else
        btTransformUtil::calculateVelocity(was, now, dt, linear, angular);
    body.setLinearVelocity(linear);
    body.setAngularVelocity(angular);
    body.setInterpolationLinearVelocity(linear);
    body.setInterpolationAngularVelocity(angular);
    body.setInterpolationWorldTransform(now);
}

/// Takes an object's broadphase proxy out before the world removes the object. The world's own
/// removal walks every pair of the pair cache twice, once to free the pairs' contact algorithms and once
/// to remove them; the proxy's removal walks it once and frees each pair's algorithm as it removes it.
/// Pooled bullets leave the world many times a frame, each time with a pair cache of the whole crowd.
void DropProxy(btDynamicsWorld& world, btCollisionObject& o) {
    if (btBroadphaseProxy* proxy = o.getBroadphaseHandle()) {
        world.getBroadphase()->destroyProxy(proxy, world.getDispatcher());
        o.setBroadphaseHandle(nullptr);
    }
}

void InstallChildFilters() {
    gCompoundChildShapePairCallback = &ChildPairWanted;
    gCompoundCompoundChildShapePairCallback = &ChildPairWanted;
}

}  // namespace

PhysicsWorld::PhysicsWorld(World& world) : _world(world) {
    InstallChildFilters();
    _config = std::make_unique<btDefaultCollisionConfiguration>();
    _dispatcher = std::make_unique<Dispatcher>(_config.get());
    _dispatcher->setNearCallback(&NearCallback);
    _pairCache = std::make_unique<IndexedPairCache>();
    auto broadphase = std::make_unique<btDbvtBroadphase>(_pairCache.get());
    // Nearly everything moves every step: one tree-against-tree pass finds the new pairs for less
    // than a tree query per moved object.
    broadphase->m_deferedcollide = true;
    _broadphase = std::move(broadphase);
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _dynamics = std::make_unique<DynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(), _config.get());
    _filter = std::make_unique<PairFilter>();
    _dynamics->getPairCache()->setOverlapFilterCallback(_filter.get());
    _dynamics->setGravity(ToBt(_gravity));
    _phase = world.PhysicsSimulationPhase.Connect([this] { Step(_world.GetTime().FixedDeltaTime()); });
}

PhysicsWorld::~PhysicsWorld() {
    // Scenes are gone before services, so normally nothing is left; take down whatever is.
    for (Joint* j : std::vector<Joint*>(_joints)) RemoveJoint(*j);
    for (Collider* c : std::vector<Collider*>(_colliders)) RemoveCollider(*c);
    for (Rigidbody* b : std::vector<Rigidbody*>(_bodies)) RemoveBody(*b);
}

PhysicsWorld& PhysicsWorld::Of(World& world) { return world.Service<PhysicsWorld>(); }

void PhysicsWorld::SetGravity(Vec3 g) {
    _gravity = g;
    _dynamics->setGravity(ToBt(g));
    for (Rigidbody* b : _bodies)
        if (b->_native && b->useGravity) b->_native->setGravity(ToBt(g));
}

// --- membership ----------------------------------------------------------------------------------

Rigidbody* PhysicsWorld::FindBodyFor(const Collider& c) {
    for (const Transform* t = &c.GetTransform(); t; t = t->Parent())
        for (auto& comp : t->Owner().Components())
            if (auto* b = dynamic_cast<Rigidbody*>(comp.get()); b && b->_native) return b;
    return nullptr;
}

void PhysicsWorld::AddCollider(Collider& c) {
    if (c._registered) return;
    c._registered = true;
    auto at = std::lower_bound(_colliders.begin(), _colliders.end(), &c,
                               [](Collider* x, Collider* y) { return x->Serial() < y->Serial(); });
    _colliders.insert(at, &c);
    // Built at the next sync, so code that adds a collider and then sets its fields gets one shape.
    _pending.push_back(&c);
}

void PhysicsWorld::BuildPending() {
    if (_pending.empty()) return;
    std::vector<Collider*> pending;
    pending.swap(_pending);
    for (Collider* c : pending) {
        if (!c->_registered || c->_shape) continue;
        c->RefreshLayer();
        c->BuildShape();
        Place(*c);
    }
}

void PhysicsWorld::Place(Collider& c) {
    if (Rigidbody* body = FindBodyFor(c))
        body->Attach(c);
    else
        InsertObject(c);
}

void PhysicsWorld::RemoveCollider(Collider& c) {
    if (!c._registered) return;
    std::erase(_pending, &c);
    _contacts.Forget(c);
    if (!c._shape)
        ;  // never built: nothing in Bullet
    else if (c._body)
        c._body->Detach(c);
    else
        RemoveObject(c);
    std::erase(_colliders, &c);
    c._registered = false;
    c._shape.reset();
}

void PhysicsWorld::InsertObject(Collider& c) {
    if (!c._object) c._object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c._object;
    o.setCollisionShape(c.Shape());
    o.setUserPointer(&c);
    o.setUserIndex(1);
    if (c._builtTrigger) {
        o.setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        o.setActivationState(DISABLE_DEACTIVATION);
    } else {
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    }
    o.setWorldTransform(c._body ? c._body->Native()->getWorldTransform() * c._localInBody : c.WorldFrame());
    c._following = false;
    c._syncedVersion = c.GetTransform().Version();
    _dynamics->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::RemoveObject(Collider& c) {
    if (!c._object) return;
    DropProxy(*_dynamics, *c._object);
    _dynamics->removeCollisionObject(c._object.get());
    c._object.reset();
}

void PhysicsWorld::AddBody(Rigidbody& b) {
    if (b._native) return;
    b._world = this;
    _bodies.push_back(&b);
    b.Build();
    InsertBody(b);
    // Colliders already active below this body (and not below a nearer one) join it now.
    for (Collider* c : b.Owner().GetComponentsInChildren<Collider>()) {
        if (!c->_registered || !c->_shape || c->_body == &b || FindBodyFor(*c) != &b) continue;
        if (c->_body)
            c->_body->Detach(*c);
        else
            RemoveObject(*c);
        b.Attach(*c);
    }
    for (Joint* j : _joints) j->_dirty = true;
}

void PhysicsWorld::RemoveBody(Rigidbody& b) {
    if (!b._native) return;
    for (Joint* j : _joints)
        if (j->UsesBody(b)) j->TakeDown();
    std::vector<Collider*> colliders = b._colliders;
    for (Collider* c : colliders) {
        if (c->_object) RemoveObject(*c);
        c->_body = nullptr;
    }
    b._colliders.clear();
    BodyRemoving.Raise(b);
    RemoveNativeBody(b);
    b.Destroy();
    std::erase(_bodies, &b);
    // Its colliders fall back to the next body up, or become static.
    for (Collider* c : colliders) Place(*c);
}

void PhysicsWorld::InsertBody(Rigidbody& b) {
    if (b._inWorld || b._parked) return;
    if (b.WantsParking()) {
        b._parked = true;
        return;
    }
    const bool kinematic = b.IsKinematic();
    _dynamics->addRigidBody(b._native.get(),
                            kinematic ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter,
                            btBroadphaseProxy::AllFilter);
    b._native->setActivationState(DISABLE_DEACTIVATION);
    b._inWorld = true;
}

void PhysicsWorld::RemoveNativeBody(Rigidbody& b) {
    if (!b._inWorld && !b._parked) return;
    // Constraints must leave before their bodies do.
    for (Joint* j : _joints)
        if (j->UsesBody(b)) j->TakeDown();
    if (b._inWorld) {
        DropProxy(*_dynamics, *b._native);
        _dynamics->removeRigidBody(b._native.get());
    }
    b._inWorld = b._parked = false;
}

void PhysicsWorld::Refilter(btCollisionObject& o) {
    btBroadphaseProxy* proxy = o.getBroadphaseHandle();
    if (!proxy) return;
    // Back among the moving objects, whose pairs the next step's search reports (and filters) again.
    static_cast<btDbvtBroadphase&>(*_broadphase).setAabbForceUpdate(proxy, proxy->m_aabbMin, proxy->m_aabbMax,
                                                                    _dispatcher.get());
}

void PhysicsWorld::AddJoint(Joint& j) {
    if (std::find(_joints.begin(), _joints.end(), &j) == _joints.end()) _joints.push_back(&j);
    j._dirty = true;
}

void PhysicsWorld::RemoveJoint(Joint& j) {
    j.TakeDown();
    std::erase(_joints, &j);
}

// --- stepping ------------------------------------------------------------------------------------

void PhysicsWorld::Step(float dt) {
    if (dt <= 0) return;
    BeforeSimulation.Raise();
    PreStep(dt);
    auto& touches = static_cast<Dispatcher&>(*_dispatcher).touches;
    touches.clear();
    // What the world does for its own kinematic bodies at the start of a step: the velocity from the
    // last frame to this one (what a joint to the body or Velocity() reads).
    for (Rigidbody* b : _bodies)
        if (b->_parked) SaveKinematicState(*b->_native, dt);
    _dynamics->stepSimulation(dt, 0, dt);
    PostStep();
    AfterSimulation.Raise();
    _contacts.Update(*_dispatcher, touches);
}

void PhysicsWorld::PreStep(float dt) {
    SyncFromScene();
    for (Rigidbody* b : std::vector<Rigidbody*>(_bodies)) b->PrepareStep(dt);
    FollowBodies();
    for (Joint* j : _joints)
        if (j->_dirty) j->Build();
}

void PhysicsWorld::SyncFromScene() {
    BuildPending();
    for (Collider* c : _colliders) {
        const int layer = c->CachedLayer();
        const std::uint32_t mask = c->CachedCollideMask();
        c->RefreshLayer();
        if (c->_object && (c->CachedLayer() != layer || c->CachedCollideMask() != mask)) Refilter(*c->_object);
    }
    // Shape changes rebuild the collider in place (a trigger flag change ends its current contacts).
    std::vector<Collider*> rebuild;
    for (Collider* c : _colliders)
        if (c->NeedsRebuild()) rebuild.push_back(c);
    for (Collider* c : rebuild) {
        if (c->_builtTrigger != c->isTrigger) _contacts.Forget(*c);
        if (c->_body)
            c->_body->Detach(*c);
        else
            RemoveObject(*c);
        c->BuildShape();
        Place(*c);
    }
    for (Rigidbody* b : std::vector<Rigidbody*>(_bodies)) b->SyncFromScene();
    FollowBodies();
    for (Collider* c : _colliders) {
        if (!c->_object || c->_body) continue;
        if (c->GetTransform().Version() != c->_syncedVersion) {
            c->_object->setWorldTransform(c->WorldFrame());
            c->_syncedVersion = c->GetTransform().Version();
            _dynamics->updateSingleAabb(c->_object.get());
        }
    }
}

void PhysicsWorld::PostStep() {
    for (Rigidbody* b : _bodies) b->PostStep();
    // Triggers follow their bodies to where the step left them, so queries between steps see them there.
    FollowBodies();
}

void PhysicsWorld::FollowBodies() {
    for (Collider* c : _colliders) {
        if (!c->_object || !c->_body) continue;
        const btTransform& frame = c->_body->Native()->getWorldTransform();
        // Most bodies are placed once a step, and this runs around the step more than once.
        if (c->_following && c->_followedBodyFrame == frame) continue;
        c->_object->setWorldTransform(frame * c->_localInBody);
        c->_followedBodyFrame = frame;
        c->_following = true;
    }
}

}  // namespace engine::physics
