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
#include "engine/physics/pair_rules.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/single_child_compound.h"
#include "engine/physics/trigger_space.h"

namespace engine::physics {
namespace {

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

void ClearManifolds(btBroadphasePair& pair) {
    if (!pair.m_algorithm) return;
    btManifoldArray manifolds;
    pair.m_algorithm->getAllContactManifolds(manifolds);
    for (int i = 0; i < manifolds.size(); ++i) manifolds[i]->clearManifold();
}

/// Layers are checked per step rather than when the broadphase pair is made, so a layer change
/// counts from the next step; a pair whose layers do not meet loses its contact points. (Triggers are
/// not in this world: the trigger space tests their pairs.)
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    ObjectInfo a = Describe(o0), b = Describe(o1);
    if (a.known && b.known && (!LayersMeet(a, b) || !PairWanted(a, b))) {
        ClearManifolds(pair);
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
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
    _dispatcher = std::make_unique<btCollisionDispatcher>(_config.get());
    _dispatcher->setNearCallback(&NearCallback);
    _compounds = std::make_unique<SingleChildCompounds>(*_dispatcher, *_config);
    _pairCache = std::make_unique<IndexedPairCache>();
    auto broadphase = std::make_unique<btDbvtBroadphase>(_pairCache.get());
    // Nearly everything moves every step: one tree-against-tree pass finds the new pairs for less
    // than a tree query per moved object.
    broadphase->m_deferedcollide = true;
    _broadphase = std::move(broadphase);
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    auto dynamics = std::make_unique<DynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(), _config.get());
    _triggers = std::make_unique<TriggerSpace>(*_config);
    dynamics->triggers = _triggers.get();
    _dynamics = std::move(dynamics);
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
    if (c._body) AddRider(c);
    if (c._builtTrigger) {
        _triggers->AddSensor(o);
        return;
    }
    _dynamics->addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    _triggers->AddSolid(o);
}

void PhysicsWorld::RemoveObject(Collider& c) {
    if (!c._object) return;
    btCollisionObject& o = *c._object;
    RemoveRider(c);
    _triggers->Remove(o);
    if (o.getWorldArrayIndex() >= 0) {  // a static solid; a trigger's object lives in the trigger space only
        DropProxy(*_dynamics, o);
        _dynamics->removeCollisionObject(&o);
    }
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
    _triggers->AddSolid(*b._native);
}

void PhysicsWorld::RemoveNativeBody(Rigidbody& b) {
    if (!b._inWorld && !b._parked) return;
    // Constraints must leave before their bodies do.
    for (Joint* j : _joints)
        if (j->UsesBody(b)) j->TakeDown();
    if (b._inWorld) {
        _triggers->Remove(*b._native);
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
    _triggers->ClearTouches();
    // What the world does for its own kinematic bodies at the start of a step: the velocity from the
    // last frame to this one (what a joint to the body or Velocity() reads).
    for (Rigidbody* b : _bodies)
        if (b->_parked) SaveKinematicState(*b->_native, dt);
    _dynamics->stepSimulation(dt, 0, dt);
    PostStep();
    AfterSimulation.Raise();
    _contacts.Update(*_dispatcher, _triggers->Touches());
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
            if (c->_object->getWorldArrayIndex() >= 0) _dynamics->updateSingleAabb(c->_object.get());
        }
    }
}

void PhysicsWorld::PostStep() {
    for (Rigidbody* b : _bodies) b->PostStep();
    // Triggers follow their bodies to where the step left them, so queries between steps see them there.
    FollowBodies();
}

void PhysicsWorld::AddRider(Collider& c) {
    if (c._riderIndex >= 0) return;
    c._riderIndex = static_cast<int>(_riders.size());
    _riders.push_back(&c);
}

void PhysicsWorld::RemoveRider(Collider& c) {
    if (c._riderIndex < 0) return;
    Collider* last = _riders.back();
    _riders[static_cast<std::size_t>(c._riderIndex)] = last;
    last->_riderIndex = c._riderIndex;
    _riders.pop_back();
    c._riderIndex = -1;
}

void PhysicsWorld::FollowBodies() {
    for (Collider* c : _riders) {
        const btTransform& frame = c->_body->Native()->getWorldTransform();
        // Most bodies are placed once a step, and this runs around the step more than once.
        if (c->_following && c->_followedBodyFrame == frame) continue;
        c->_object->setWorldTransform(frame * c->_localInBody);
        c->_followedBodyFrame = frame;
        c->_following = true;
    }
}

}  // namespace engine::physics
