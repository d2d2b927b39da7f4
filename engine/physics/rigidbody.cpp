#include "engine/physics/rigidbody.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace engine::physics {
namespace {

btVector3 FreezeFactor(int constraints, int xBit) {
    return btVector3((constraints & xBit) ? 0.f : 1.f, (constraints & (xBit << 1)) ? 0.f : 1.f,
                     (constraints & (xBit << 2)) ? 0.f : 1.f);
}

}  // namespace

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() = default;

void Rigidbody::OnEnabled() { PhysicsWorld::Of(GetWorld()).AddBody(*this); }

void Rigidbody::OnDisabled() {
    if (!_native) return;
    if (auto* pw = GetWorld().FindService<PhysicsWorld>()) pw->RemoveBody(*this);
}

// --- building ----------------------------------------------------------------------------------

btTransform Rigidbody::FrameFromTransform() const {
    const Transform& t = GetTransform();
    return MakeBtTransform(t.TransformPoint(centerOfMass), t.Rotation());
}

void Rigidbody::Build() {
    _empty = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, _empty.get(), btVector3(1, 1, 1));
    info.m_linearDamping = 0;  // drag is applied by hand, with the game-engine rule
    info.m_angularDamping = 0;
    _native = std::make_unique<btRigidBody>(info);
    _native->setUserPointer(this);
    _native->setUserIndex(2);
    _native->setActivationState(DISABLE_DEACTIVATION);
    _native->setWorldTransform(FrameFromTransform());
    _native->setInterpolationWorldTransform(_native->getWorldTransform());
    _syncedVersion = GetTransform().Version();
    _builtMass = -1;
    _builtConstraints = -1;
    _builtCom = centerOfMass;
    ++_generation;
    ApplyMassProperties();
    _native->setLinearVelocity(ToBt(_pendingVelocity));
    _native->setAngularVelocity(ToBt(_pendingAngularVelocity));
    _pendingVelocity = _pendingAngularVelocity = Vec3(0);
}

void Rigidbody::Destroy() {
    _pendingVelocity = Velocity();
    _pendingAngularVelocity = AngularVelocity();
    _native.reset();
    _compound.reset();
    _empty.reset();
}

void Rigidbody::ApplyMassProperties() {
    const bool badMass = !isKinematic && mass <= 0;
    if (badMass && !_forcedKinematic)
        Log::Warning(fmt::format("Rigidbody on \"{}\" has a non-positive mass ({}); it is made kinematic",
                                 Owner().Name(), mass));
    _forcedKinematic = badMass;
    const bool kinematic = IsKinematic();
    int flags = _native->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    _native->setCollisionFlags(flags);
    btCollisionShape* shape = _native->getCollisionShape();
    btVector3 inertia(0, 0, 0);
    const float m = kinematic ? 0.f : mass;
    if (m > 0) {
        if (_compound && _compound->getNumChildShapes() > 0)
            shape->calculateLocalInertia(m, inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.4f * m * 0.25f);  // a 0.5 m ball, for bodies without solids
    }
    _native->setMassProps(m, inertia);
    _native->updateInertiaTensor();
    _native->setFlags(useGravity ? (_native->getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                                 : (_native->getFlags() | BT_DISABLE_WORLD_GRAVITY));
    _native->setGravity(useGravity && _world ? ToBt(_world->Gravity()) : btVector3(0, 0, 0));
    _native->setLinearFactor(FreezeFactor(constraints, FreezePositionX));
    _native->setAngularFactor(FreezeFactor(constraints, FreezeRotationX));
    _builtMass = mass;
    _builtKinematic = kinematic;
    _builtGravity = useGravity;
    _builtConstraints = constraints;
}

void Rigidbody::RebuildCompound() {
    if (!_native) return;
    const bool wasIn = _inWorld || _parked;
    if (wasIn) _world->RemoveNativeBody(*this);
    btTransform frame = FrameFromTransform();
    btTransform inverse = frame.inverse();
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(_colliders.size()));
    for (Collider* c : _colliders) {
        c->_localInBody = inverse * c->WorldFrame();
        c->_following = false;
        if (!c->_builtTrigger) compound->addChildShape(c->_localInBody, c->Shape());
    }
    const bool hasSolids = compound->getNumChildShapes() > 0;
    _native->setCollisionShape(hasSolids ? static_cast<btCollisionShape*>(compound.get()) : _empty.get());
    _compound = std::move(compound);
    _native->setWorldTransform(frame);
    _native->setInterpolationWorldTransform(frame);
    _syncedVersion = GetTransform().Version();
    _builtCom = centerOfMass;
    ApplyMassProperties();
    UpdateLayerBits();
    if (wasIn) _world->InsertBody(*this);
}

void Rigidbody::Attach(Collider& c) {
    c._body = this;
    auto at = std::lower_bound(_colliders.begin(), _colliders.end(), &c,
                               [](Collider* x, Collider* y) { return x->Serial() < y->Serial(); });
    _colliders.insert(at, &c);
    if (c._builtTrigger) {
        c._localInBody = FrameFromTransform().inverse() * c.WorldFrame();
        _world->InsertObject(c);
        Reseat();
    } else {
        RebuildCompound();
    }
}

void Rigidbody::Detach(Collider& c) {
    std::erase(_colliders, &c);
    const bool trigger = c._object != nullptr;
    if (trigger) _world->RemoveObject(c);
    c._body = nullptr;
    if (!trigger)
        RebuildCompound();
    else
        Reseat();
}

bool Rigidbody::WantsParking() const {
    if (!IsKinematic() || _colliders.empty()) return false;
    return std::all_of(_colliders.begin(), _colliders.end(), [](const Collider* c) { return c->_builtTrigger; });
}

void Rigidbody::Reseat() {
    if (!_native || !(_inWorld || _parked) || WantsParking() == _parked) return;
    _world->RemoveNativeBody(*this);
    _world->InsertBody(*this);
}

void Rigidbody::UpdateLayerBits() {
    std::uint32_t bits = 0, mask = 0;
    for (Collider* c : _colliders) {
        if (c->_builtTrigger) continue;
        bits |= 1u << c->CachedLayer();
        mask |= c->CachedCollideMask();
    }
    const bool changed = bits != _layerBits || mask != _collideMask;
    _layerBits = bits;
    _collideMask = mask;
    if (changed && _inWorld) _world->Refilter(*_native);
}

void Rigidbody::ApplyFieldChanges() {
    const bool badMass = !isKinematic && mass <= 0;
    const bool kinematic = isKinematic || badMass;
    if (centerOfMass != _builtCom) {
        RebuildCompound();
        return;
    }
    if (kinematic != _builtKinematic) {
        // The broadphase sorts bodies by kind when they are added: re-add so old pairs are refiltered.
        _world->RemoveNativeBody(*this);
        ApplyMassProperties();
        _world->InsertBody(*this);
    } else if (mass != _builtMass || useGravity != _builtGravity || constraints != _builtConstraints) {
        ApplyMassProperties();
    }
}

// --- stepping ------------------------------------------------------------------------------------

void Rigidbody::SyncFromScene() {
    ApplyFieldChanges();
    UpdateLayerBits();
    const Transform& t = GetTransform();
    if (t.Version() == _syncedVersion) return;
    btTransform frame = FrameFromTransform();
    _native->setWorldTransform(frame);
    // Kinematic bodies keep the old interpolation frame: Bullet derives their velocity from it,
    // which is what lets a moving kinematic body push dynamic ones. Dynamic bodies are placed.
    if (!IsKinematic()) _native->setInterpolationWorldTransform(frame);
    _syncedVersion = t.Version();
    if (_inWorld) _world->Native().updateSingleAabb(_native.get());
}

void Rigidbody::PrepareStep(float dt) {
    const btTransform before = _native->getInterpolationWorldTransform();
    if (_hasMovePosition || _hasMoveRotation) {
        const Transform& t = GetTransform();
        Quat rot = _hasMoveRotation ? glm::normalize(_moveRotation) : Rotation();
        Vec3 pos = _hasMovePosition ? _movePosition : Position();
        btTransform frame = MakeBtTransform(pos + rot * (centerOfMass * t.LossyScale()), rot);
        _native->setWorldTransform(frame);
        _movedTo = pos;
        _movedRotation = rot;
        if (!IsKinematic()) _native->setInterpolationWorldTransform(frame);
    }
    _movedThisStep = _hasMovePosition || _hasMoveRotation;
    _hasMovePosition = _hasMoveRotation = false;

    if (IsKinematic()) {
        _velocityBeforeStep = dt > 0 ? FromBt(_native->getWorldTransform().getOrigin() - before.getOrigin()) / dt : Vec3(0);
        return;
    }
    btVector3 v = _native->getLinearVelocity();
    btVector3 w = _native->getAngularVelocity();
    w += ToBt(_pendingAngularAcceleration) * dt * _native->getAngularFactor();
    _pendingAngularAcceleration = Vec3(0);
    _velocityBeforeStep = FromBt(v);
    _native->setLinearVelocity(v * (1.f / (1.f + std::max(0.f, drag) * dt)));
    _native->setAngularVelocity(w * (1.f / (1.f + std::max(0.f, angularDrag) * dt)));
}

void Rigidbody::PostStep() {
    // The simulation does not move kinematic bodies: only a MovePosition / MoveRotation leaves the
    // scene behind, and without one the transform is where the body is.
    if (IsKinematic() && !_movedThisStep && GetTransform().Version() == _syncedVersion) return;
    Transform& t = GetTransform();
    if (IsKinematic() && _movedThisStep) {
        // Where the move put it: the simulation leaves kinematic bodies where they were placed.
        t.SetPositionAndRotation(_movedTo, _movedRotation);
        _syncedVersion = t.Version();
        return;
    }
    const btTransform& frame = _native->getWorldTransform();
    Quat rot = glm::normalize(FromBt(frame.getRotation()));
    Vec3 pos = FromBt(frame.getOrigin()) - rot * (centerOfMass * t.LossyScale());
    if (IsKinematic()) {
        // Only a MovePosition / MoveRotation leaves the scene behind the simulation.
        if (glm::distance(pos, t.Position()) < 1e-6f && glm::dot(rot, t.Rotation()) > 0.999999f) return;
    }
    t.SetPositionAndRotation(pos, rot);
    _syncedVersion = t.Version();
}

// --- state ---------------------------------------------------------------------------------------

Vec3 Rigidbody::Velocity() const { return _native ? FromBt(_native->getLinearVelocity()) : _pendingVelocity; }

void Rigidbody::SetVelocity(Vec3 v) {
    if (_native)
        _native->setLinearVelocity(ToBt(v));
    else
        _pendingVelocity = v;
}

Vec3 Rigidbody::AngularVelocity() const {
    return _native ? FromBt(_native->getAngularVelocity()) : _pendingAngularVelocity;
}

void Rigidbody::SetAngularVelocity(Vec3 w) {
    if (_native)
        _native->setAngularVelocity(ToBt(w));
    else
        _pendingAngularVelocity = w;
}

Vec3 Rigidbody::WorldCenterOfMass() const {
    return _native ? FromBt(_native->getWorldTransform().getOrigin()) : GetTransform().TransformPoint(centerOfMass);
}

Vec3 Rigidbody::Position() const {
    if (!_native) return GetTransform().Position();
    const btTransform& f = _native->getWorldTransform();
    Quat rot = FromBt(f.getRotation());
    return FromBt(f.getOrigin()) - rot * (centerOfMass * GetTransform().LossyScale());
}

Quat Rigidbody::Rotation() const {
    return _native ? glm::normalize(FromBt(_native->getWorldTransform().getRotation())) : GetTransform().Rotation();
}

// --- forces --------------------------------------------------------------------------------------

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
    if (_native) ApplyFieldChanges();  // fields set since the last step count already
    if (!_native || IsKinematic()) return;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: _native->applyCentralForce(f); break;
        case ForceMode::Acceleration: _native->applyCentralForce(f * mass); break;
        case ForceMode::Impulse: _native->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange:
            _native->setLinearVelocity(_native->getLinearVelocity() + f * _native->getLinearFactor());
            break;
    }
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 position, ForceMode mode) {
    if (_native) ApplyFieldChanges();  // fields set since the last step count already
    if (!_native || IsKinematic()) return;
    const btVector3 rel = ToBt(position) - _native->getWorldTransform().getOrigin();
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: _native->applyForce(f, rel); break;
        case ForceMode::Acceleration: _native->applyForce(f * mass, rel); break;
        case ForceMode::Impulse: _native->applyImpulse(f, rel); break;
        case ForceMode::VelocityChange: _native->applyImpulse(f * mass, rel); break;
    }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
    if (_native) ApplyFieldChanges();  // fields set since the last step count already
    if (!_native || IsKinematic()) return;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: _native->applyTorque(t); break;
        case ForceMode::Acceleration: _pendingAngularAcceleration += torque; break;  // applied over the step
        case ForceMode::Impulse: _native->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange:
            _native->setAngularVelocity(_native->getAngularVelocity() + t * _native->getAngularFactor());
            break;
    }
}

void Rigidbody::AddExplosionForce(float strength, Vec3 centre, float radius, float upwardsModifier, ForceMode mode) {
    if (_native) ApplyFieldChanges();  // fields set since the last step count already
    if (!_native || IsKinematic()) return;
    const Vec3 target = WorldCenterOfMass();
    const float distance = glm::distance(centre, target);
    if (radius > 0 && distance >= radius) return;
    const float falloff = radius > 0 ? 1.f - distance / radius : 1.f;
    Vec3 dir = target - (centre - math::Up * upwardsModifier);
    float len = glm::length(dir);
    dir = len > 1e-5f ? dir / len : math::Up;  // at the very centre, throw it upward
    AddForce(dir * (strength * falloff), mode);
}

void Rigidbody::MovePosition(Vec3 position) {
    _movePosition = position;
    _hasMovePosition = true;
}

void Rigidbody::MoveRotation(Quat rotation) {
    _moveRotation = rotation;
    _hasMoveRotation = true;
}

}  // namespace engine::physics

ENGINE_TYPE(engine::physics::Rigidbody, "Rigidbody") {
    using R = engine::physics::Rigidbody;
    t.Field("mass", &R::mass);
    t.Field("drag", &R::drag);
    t.Field("angularDrag", &R::angularDrag);
    t.Field("isKinematic", &R::isKinematic);
    t.Field("useGravity", &R::useGravity);
    t.Field("constraints", &R::constraints);
    t.Field("centerOfMass", &R::centerOfMass);
}
