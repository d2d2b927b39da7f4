#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/physics/contact_tracker.h"

namespace engine {
class World;
}

namespace engine::physics {

class Collider;
class Rigidbody;
class Joint;
class SingleChildCompounds;
class TriggerSpace;

/// The Bullet world of one engine World (a World service: `PhysicsWorld::Of(world)`). It steps once per
/// engine physics step, in the world's physics-simulation phase, with the physics step length, so
/// gameplay's OnPhysicsStep and the simulation stay in lock step. Around each step it pushes
/// transforms that gameplay moved into Bullet, writes dynamic bodies back into the scene and delivers
/// the step's contacts.
class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world's physics (made on first use).
    static PhysicsWorld& Of(World& world);

    /// metres per second squared; (0, -9.81, 0) by default.
    Vec3 Gravity() const { return _gravity; }
    void SetGravity(Vec3 g);

    /// One simulation step of `dt` seconds (the world calls it; tests may too).
    void Step(float dt);
    /// Brings Bullet up to date with the scene: colliders made or changed since the last step, field
    /// changes of bodies, objects that gameplay moved, layers. Steps and queries call it first.
    void SyncFromScene();

    /// Raised at the start of each step, after gameplay's OnPhysicsStep and before transforms are pushed.
    Event<> BeforeSimulation;
    /// Raised after the simulation moved the bodies and before contacts are delivered.
    Event<> AfterSimulation;
    /// Raised just before a body's Bullet body is freed (holders of the native pointer let go).
    Event<Rigidbody&> BodyRemoving;

    World& GetWorld() const { return _world; }
    /// Bullet's world: bodies and static solids. Trigger colliders' objects are not in it (queries
    /// find them through Triggers()).
    btDiscreteDynamicsWorld& Native() { return *_dynamics; }
    const btDiscreteDynamicsWorld& Native() const { return *_dynamics; }
    const TriggerSpace& Triggers() const { return *_triggers; }

    /// Colliders that are active, in creation order.
    const std::vector<Collider*>& Colliders() const { return _colliders; }
    std::size_t ContactPairCount() const { return _contacts.PairCount(); }

    // --- internal, for colliders, bodies and joints --------------------------------------------
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddBody(Rigidbody& b);
    void RemoveBody(Rigidbody& b);
    void AddJoint(Joint& j);
    void RemoveJoint(Joint& j);
    /// Puts a collider's own Bullet object (static or trigger) into the world, or takes it out.
    void InsertObject(Collider& c);
    void RemoveObject(Collider& c);
    /// Adds or removes a body's Bullet body, with its joints taken down first.
    void InsertBody(Rigidbody& b);
    void RemoveNativeBody(Rigidbody& b);
    /// The broadphase looks for the object's pairs again at the next step: its layers changed, and the
    /// broadphase keeps out the pairs whose layers do not meet only when it finds them.
    void Refilter(btCollisionObject& o);
    /// Finds the body a collider belongs to: the nearest active Rigidbody on its object or a parent.
    static Rigidbody* FindBodyFor(const Collider& c);
    /// Places a collider with its body or as a static object, as its hierarchy says.
    void Place(Collider& c);

private:
    void PreStep(float dt);
    void BuildPending();
    void PostStep();
    /// Places the own objects of colliders that ride on a body (triggers) where their body now is.
    void FollowBodies();
    void AddRider(Collider& c);
    void RemoveRider(Collider& c);

    World& _world;
    Vec3 _gravity{0, -9.81f, 0};
    std::unique_ptr<btDefaultCollisionConfiguration> _config;
    std::unique_ptr<SingleChildCompounds> _compounds;  // create functions the dispatcher calls
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<btOverlappingPairCache> _pairCache;  // outlives the broadphase that uses it
    std::unique_ptr<btBroadphaseInterface> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _dynamics;
    std::unique_ptr<TriggerSpace> _triggers;  // trigger colliders' objects, out of _dynamics
    std::unique_ptr<btOverlapFilterCallback> _filter;
    std::vector<Collider*> _colliders;
    std::vector<Collider*> _riders;  // colliders with an own object on a body, in no order
    std::vector<Collider*> _pending;  // active, shape not built yet (fields may still be set)
    std::vector<Rigidbody*> _bodies;
    std::vector<Joint*> _joints;
    ContactTracker _contacts;
    ScopedConnection _phase;
};

}  // namespace engine::physics
