#pragma once
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/force_mode.h"

namespace engine::physics {

class Collider;
class PhysicsWorld;

/// Bit flags of Rigidbody::constraints.
enum RigidbodyConstraints : int {
    FreezeNone = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
};

/// A simulated body. The colliders on its object and below it (down to the next body) form its shape.
/// Dynamic bodies are moved by the simulation and their transforms written back after each step;
/// kinematic bodies follow their transform (or MovePosition / MoveRotation) and push dynamic ones.
///
/// Fields may be changed at any time; they take effect at the next physics step.
class Rigidbody : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    /// kilograms [Limits: > 0 unless kinematic; a dynamic body with mass <= 0 is made kinematic]
    float mass = 1;
    /// Linear drag: each step the velocity is multiplied by 1 / (1 + drag x step). [Limits: >= 0]
    float drag = 0;
    /// Angular drag, same rule on the angular velocity.
    float angularDrag = 0.05f;
    bool isKinematic = false;
    bool useGravity = true;
    /// RigidbodyConstraints bit flags.
    int constraints = FreezeNone;
    /// Centre of mass in the object's local space (the object's origin by default).
    Vec3 centerOfMass{0};

    /// World units per second.
    Vec3 Velocity() const;
    void SetVelocity(Vec3 v);
    /// Radians per second, world axes.
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 w);
    /// Effective kinematic state (true also for the bad-mass fallback).
    bool IsKinematic() const { return isKinematic || _forcedKinematic; }
    Vec3 CenterOfMass() const { return centerOfMass; }
    void SetCenterOfMass(Vec3 local) { centerOfMass = local; }
    Vec3 WorldCenterOfMass() const;
    /// The body's position and rotation as the simulation has them (the object's transform).
    Vec3 Position() const;
    Quat Rotation() const;

    /// Pushes the body. Force and Acceleration act over the next step; Impulse and VelocityChange change
    /// the velocity at once. Ignored for kinematic bodies.
    void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// As AddForce, applied at a world position (adds the matching torque).
    void AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode = ForceMode::Force);
    /// Torque in N·m (Force), N·m·s (Impulse), rad/s (VelocityChange), rad/s² (Acceleration).
    void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    /// Pushes away from `centre` with `strength` falling off linearly to zero at `radius` (distance from
    /// the centre to the body's centre of mass; a radius <= 0 means no falloff). The push direction is
    /// taken from a point `upwardsModifier` below the centre, which lifts what it throws.
    void AddExplosionForce(float strength, Vec3 centre, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);
    /// Moves a kinematic body there at the next step (dynamic bodies are placed there). World space.
    void MovePosition(Vec3 position);
    void MoveRotation(Quat rotation);

    void OnEnabled() override;
    void OnDisabled() override;

    // --- internal, for the physics world and colliders -------------------------------------------
    btRigidBody* Native() const { return _native.get(); }
    /// Grows each time the Bullet body is made anew (users holding the native pointer rebuild).
    int NativeGeneration() const { return _generation; }
    const std::vector<Collider*>& AttachedColliders() const { return _colliders; }
    /// Layers of the attached solid colliders as bits, and the union of what they collide with.
    std::uint32_t LayerBits() const { return _layerBits; }
    std::uint32_t CollideMask() const { return _collideMask; }
    Vec3 VelocityBeforeStep() const { return _velocityBeforeStep; }
    /// Kinematic with colliders that are all triggers: nothing can touch the body itself, so it stays
    /// out of the Bullet world (and its broadphase) and only its triggers' own objects are tracked.
    bool IsParked() const { return _parked; }

private:
    friend class PhysicsWorld;
    friend class Collider;

    void Build();
    void Destroy();
    void Attach(Collider& c);
    void Detach(Collider& c);
    void RebuildCompound();
    void ApplyFieldChanges();
    void ApplyMassProperties();
    /// Bullet frame (at the centre of mass) from the object's transform.
    btTransform FrameFromTransform() const;
    /// Field changes, layers, and the transform when gameplay moved the object.
    void SyncFromScene();
    /// Moves, drag and the velocity remembered for contacts.
    void PrepareStep(float dt);
    void PostStep();
    void UpdateLayerBits();
    /// Whether the body belongs out of the Bullet world (see IsParked).
    bool WantsParking() const;
    /// Moves a body that is in the world or parked to where it now belongs, after its colliders or
    /// kind changed.
    void Reseat();

    std::unique_ptr<btRigidBody> _native;
    std::unique_ptr<btCompoundShape> _compound;
    std::unique_ptr<btEmptyShape> _empty;
    std::vector<Collider*> _colliders;
    PhysicsWorld* _world = nullptr;
    int _generation = 0;
    bool _forcedKinematic = false;
    bool _inWorld = false;
    bool _parked = false;  // kept out of the Bullet world (see IsParked); stepped by hand

    // What the Bullet body was last built with.
    float _builtMass = -1;
    bool _builtKinematic = false;
    bool _builtGravity = true;
    int _builtConstraints = -1;
    Vec3 _builtCom{0};

    std::uint64_t _syncedVersion = 0;
    bool _movedThisStep = false;  // a MovePosition / MoveRotation was applied in this step
    Vec3 _movedTo{0};             // ...to this position and rotation
    Quat _movedRotation{1, 0, 0, 0};
    bool _hasMovePosition = false;
    bool _hasMoveRotation = false;
    Vec3 _movePosition{0};
    Quat _moveRotation{1, 0, 0, 0};
    Vec3 _pendingVelocity{0};
    Vec3 _pendingAngularVelocity{0};
    Vec3 _pendingAngularAcceleration{0};
    Vec3 _velocityBeforeStep{0};
    std::uint32_t _layerBits = 1;
    std::uint32_t _collideMask = 0xFFFFFFFFu;
};

}  // namespace engine::physics
