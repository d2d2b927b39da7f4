/*
 * Moves a bullet from launch to removal and readies it for another life in the object pool.
 * FireBullet stores the shot and starts Launch, which places the bullet, waits out a delay and
 * locks a homing target. Each physics step then flies straight or homes, until OnTriggerEnter
 * finds something to hit or Die ends the flight on time. Both finish in DeSpawn, which releases
 * the lock and hands the object to the pool or destroys it. _died stops the movement, _spent bars
 * further hits, and OnDespawned clears both.
 */
#include "game/weapons/guns/bullet_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/pool/object_pool.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/tween/shortcuts.h"
#include "game/core/global_action_manager.h"
#include "game/enemies/base/iknockbackable.h"
#include "game/enemies/health/health_controller.h"
#include "game/weapons/weapon_stats.h"

namespace GunModule {

using engine::Vec3;
using Vortanix::HealthController;

// Counted in game time from creation or the latest hand-out, so it runs on through a launch delay,
// unlike _timer, which grows in the physics steps.
float BulletController::Age() const { return GetWorld().GetTime().GameTime() - _bornTime; }

HealthController* BulletController::Target() const { return _target.Get(); }

void BulletController::OnCreated() {
    _originalScale = GetTransform().LocalScale();
    Initialize();
}

void BulletController::OnDestroyed() {
    // Destroyed in flight (its gun and container went): its homing lock must not outlive it.
    if (_spent || !_bulletParameters.isDirigible) return;
    if (HealthController* target = _target.Get(); target && target->isLocked) target->Unlock();
}

void BulletController::Initialize() {
    // The lookups below are made once per object; a bullet reused from the pool keeps them.
    if (_initialized) return;
    _initialized = true;
    _body = GetComponent<engine::physics::Rigidbody>();
    _collider = GetComponent<engine::physics::Collider>();
    _meshRenderer = GetComponentInChildren<engine::render::MeshRenderer>(true);
    // The shared material, not a copy: bullets of one kind draw instanced until one dies and recolours.
    if (_meshRenderer) {
        _sharedMaterials = _meshRenderer->SharedMaterials();
        if (auto shared = _meshRenderer->SharedMaterial()) _originalColor = shared->GetBaseColor();
    }
    _bornTime = GetWorld().GetTime().GameTime();
    _particles = Owner().GetComponentsInChildren<engine::render::ParticleSystem>(true);
}

void BulletController::FireBullet(const Vortanix::BulletParameters& bulletParameters, Vec3 firePosition,
                                  Vec3 initialVelocity, HealthController* target, float delay) {
    _initialVelocity = initialVelocity;
    // The flight changes these values, using up initialVelocityFrameCount and lowering
    // rotationAnglePerFrame, so each shot has to bring a fresh set.
    _bulletParameters = bulletParameters;
    _target.Reset(target);
    StartRoutine(Launch(firePosition, delay));
}

// The position is taken by value because a coroutine's reference parameters could dangle once it
// is suspended.
engine::Routine BulletController::Launch(Vec3 firePosition, float delay) {
    PlaceAt(firePosition);
    if (delay > 0) {
        // While it waits the bullet is hidden and its component disabled, so it stays at the
        // muzzle position.
        SetEnabled(false);
        SetRenderersVisible(false);
        co_await engine::WaitSeconds{delay};
        SetRenderersVisible(true);
        SetEnabled(true);
    }
    // Locked after the wait and read afresh from the Ref, as the target may have gone in the
    // meantime.
    if (HealthController* target = _target.Get(); target && _bulletParameters.isDirigible) target->Lock();
}

void BulletController::PlaceAt(Vec3 position) {
    GetTransform().SetPosition(position);
    // The body is moved along with the transform, so physics does not carry on from the old place.
    if (_body) _body->MovePosition(position);
}

void BulletController::OnPhysicsStep() {
    if (_died) return;
    const float dt = GetWorld().GetTime().DeltaTime();
    // Until the homing delay has passed, and again if the target disappears, the bullet flies
    // straight along its present heading.
    if (_bulletParameters.isDirigible && Age() > _bulletParameters.dirigbleDelay && _target)
        HomingMove(dt);
    else
        StraightMove(dt);
    _timer += dt;
    // A lifetime of zero or less means no time limit.
    if (_bulletParameters.lifeTimeDuration > 0 && _timer > _bulletParameters.lifeTimeDuration) Die();
}

void BulletController::StraightMove(float dt) {
    engine::Transform& t = GetTransform();
    Vec3 next = t.Position() + t.Forward() * (_bulletParameters.speed * dt);
    // The shooter's velocity is added for a limited number of straight steps: with a count of 3,
    // the first three drift with it and the fourth does not.
    if (_bulletParameters.useInitialVelocity && _bulletParameters.initialVelocityFrameCount > 0) {
        next += _initialVelocity * dt;
        --_bulletParameters.initialVelocityFrameCount;
    }
    if (_body)
        _body->MovePosition(next);
    else
        t.SetPosition(next);
}

void BulletController::HomingMove(float dt) {
    HealthController* target = _target.Get();
    if (!target) {
        engine::Log::Error("Target is null");
        return;
    }
    Vortanix::BulletParameters& p = _bulletParameters;
    // The turn limit shrinks with time down to minRotationAngle, so a bullet that keeps missing
    // turns ever wider. A limit of 5 with a decrease of 2 per second falls to 4.96 after a 0.02 s
    // step.
    if (p.decreaseRotationAnglePerSeconds > 0 && Age() > p.angleDecreaseStartSeconds)
        p.rotationAnglePerFrame =
            std::max(p.minRotationAngle, p.rotationAnglePerFrame - p.decreaseRotationAnglePerSeconds * dt);

    engine::Transform& t = GetTransform();
    const Vec3 position = t.Position();
    const Vec3 aim = target->GetTargetPosition();
    // Steering is about the vertical axis alone; the height difference is closed separately below.
    const Vec3 flat(aim.x - position.x, 0, aim.z - position.z);
    const engine::Quat current = t.Rotation();
    engine::Quat rotation = current;
    // With the target straight above or below there is no flat direction to look along, so the
    // heading is kept.
    if (glm::dot(flat, flat) > 1e-12f) {
        const engine::Quat desired = engine::math::LookRotation(flat);
        // A quaternion and its negative are the same rotation, hence the absolute value; the cap
        // keeps rounding from pushing acos out of its range.
        const float d = std::min(std::abs(glm::dot(current, desired)), 1.f);
        // Below roughly 0.16 degrees the angle counts as zero, and the next line then takes the
        // wanted rotation directly instead of dividing by it.
        const float angle = d > 0.999999f ? 0.f : glm::degrees(2.f * std::acos(d));
        // The fraction turns at most rotationAnglePerFrame degrees in a step: with 90 degrees to
        // go and a limit of 5 it is 5/90, and with 3 to go it is capped at 1 and lands exactly.
        rotation = angle == 0 ? desired : glm::slerp(current, desired, std::min(1.f, p.rotationAnglePerFrame / angle));
    }
    const Vec3 forward = rotation * engine::math::Forward;
    Vec3 next = position + forward * (p.speed * dt);
    // Height closes by a share of the remaining gap, 4% in a 0.02 s step; the cap at 1 prevents
    // overshooting on very long steps.
    next.y += (aim.y - next.y) * std::min(1.f, 2.f * dt);
    if (_body) {
        _body->MoveRotation(rotation);
        _body->MovePosition(next);
    } else {
        t.SetPositionAndRotation(next, rotation);
    }
}

void BulletController::Die() {
    // Marked first: a bullet that vanishes at once is already back in the pool when DeSpawn returns,
    // and must come out of it alive.
    _died = true;
    onRangePassed.Invoke();
    if (_bulletParameters.dieWithBody) {
        // The body turns dynamic and the collider solid, so the dead bullet can tumble. DeSpawn(2,
        // true) then waits 2 s and shrinks it for 0.5 s, so it is gone about 2.5 s after dying.
        SetPhysicActive(true);
        DeSpawn(2, true);
        if (_body) _body->SetAngularVelocity(engine::Random::InsideUnitSphere() * 10.f);
        SetColor(deathColor);
        SetParticleObjectsActive(false);
    } else {
        DeSpawn(0, false);
    }
}

void BulletController::DeSpawn(float delay, bool scaleDown) {
    _spent = true;
    if (HealthController* target = _target.Get(); target && target->isLocked) target->Unlock();
    // Raised before the object goes away, so listeners still see the state of this flight; on the
    // shrinking path that is well before the bullet returns to the pool.
    onDespawned.Raise(*this);
    if (scaleDown) {
        // The object could be destroyed while the tween waits, so the callback tests a Ref.
        engine::Ref<BulletController> self(this);
        engine::tween::DoScale(GetTransform(), 0.f, 0.5f).SetDelay(delay).OnComplete([self] {
            if (self) self->GoAway();
        });
        return;
    }
    if (_isPooled)
        GetWorld().Service<engine::pool::ObjectPool>().Despawn(Owner(), delay);
    else
        GetWorld().Destroy(Owner(), delay);
}

void BulletController::GoAway() {
    if (_isPooled)
        GetWorld().Service<engine::pool::ObjectPool>().Despawn(Owner());
    else
        GetWorld().Destroy(Owner());
}

void BulletController::SetPhysicActive(bool active) {
    // In flight the bullet is a kinematic trigger that its own code moves; switched on, it becomes
    // a solid body left to the physics.
    if (_body) _body->isKinematic = !active;
    if (_collider) _collider->isTrigger = !active;
}

void BulletController::OnTriggerEnter(engine::physics::Collider& other) {
    // A spent bullet acts on nothing more, even on contacts delivered later in the same step.
    if (_died || _spent) return;
    const std::string tag = other.Owner().Tag();
    for (const std::string& wanted : interactableTags) {
        if (tag != wanted) continue;
        // Damage may set off anything (a death, a removal): both sides are checked again after it.
        engine::Ref<BulletController> self(this);
        engine::Ref<engine::physics::Collider> struck(&other);
        // Something with a listed tag but no health does not use up the bullet, which flies on.
        if (!Shoot(other)) continue;
        if (!self) return;
        // Done before DeSpawn, because the push follows the bullet's forward direction.
        if (struck) KnockBack(*struck);
        DeSpawn(0, false);
        if (sendGlobalBulletAction)
            if (GlobalActionManager* actions = GlobalActionManager::Instance())
                (isPlayerBullet ? actions->PlayerBulletHitOnEnemy : actions->EnemyBulletHitOnPlayer).Raise();
        return;
    }
}

// Returns whether the contact uses up the bullet, not whether damage was done: false means no
// HealthController was found.
bool BulletController::Shoot(engine::physics::Collider& other) {
    // The struck object and its children are searched first, then its parents, so a collider may
    // sit on either side of the health component.
    HealthController* health = other.Owner().GetComponentInChildren<HealthController>();
    if (!health) health = other.Owner().GetComponentInParent<HealthController>();
    if (!health) return false;
    // A target already at zero health takes no damage and shows no effect, yet it still stops the
    // bullet.
    if (health->health > 0) {
        engine::Ref<BulletController> self(this);
        engine::Ref<HealthController> struck(health);
        engine::World& world = GetWorld();
        health->Damage(_bulletParameters.damage);
        if (_statsWeapon >= 0) Vortanix::WeaponStats::Of(world).RecordHit(_statsWeapon, !struck || struck->IsDead());
        if (!self) return true;
        onHit.Invoke();
        PlayHitParticle();
    }
    return true;
}

void BulletController::KnockBack(engine::physics::Collider& other) {
    if (auto* target = other.Owner().GetComponentInParent<Vortanix::IKnockbackable>())
        target->KnockBack(GetTransform().Forward());
}

void BulletController::PlayHitParticle() {
    if (hitParticle.Empty()) return;
    auto& pool = GetWorld().Service<engine::pool::ObjectPool>();
    // Placed in the world at the hit rather than under the struck unit: a unit goes back to the pool
    // soon after it dies, and the effect must not travel with it into its next life.
    engine::SceneObject* fx = pool.Spawn(hitParticle, GetTransform().Position(), GetTransform().Rotation());
    if (!fx) return;
    for (auto* system : fx->GetComponentsInChildren<engine::render::ParticleSystem>()) system->Play();
    pool.Despawn(*fx, 5);
}

void BulletController::SetRenderersVisible(bool visible) {
    for (auto* renderer : Owner().GetComponentsInChildren<engine::render::MeshRenderer>(true))
        renderer->SetEnabled(visible);
}

void BulletController::SetParticleObjectsActive(bool active) {
    for (auto* system : _particles) {
        if (&system->Owner() == &Owner())
            system->SetEnabled(active);  // never the bullet's own object
        else
            system->Owner().SetActive(active);
    }
}

void BulletController::SetColor(engine::Color color) {
    if (!_meshRenderer) return;
    // Colours this bullet's own material, so others of its kind keep their look; OnDespawned puts
    // the shared one back.
    auto material = _meshRenderer->GetMaterial();
    material->SetBaseColor(color);
    material->SetColor("_EmissionColor", color);
}

void BulletController::OnSpawned() {
    // Marks the object as belonging to the pool, which makes DeSpawn and GoAway return it there
    // instead of destroying it.
    _isPooled = true;
    // Its age counts from each hand-out: homing delays and the turn limit's decay start afresh.
    _bornTime = GetWorld().GetTime().GameTime();
    onSpawned.Invoke();
}

void BulletController::OnDespawned() {
    // Back to the shared material: the dead colour's copy is dropped and the bullet draws instanced again.
    if (_died && _meshRenderer) _meshRenderer->SetSharedMaterials(_sharedMaterials);
    _timer = 0;
    // Undoes the shrink to zero from DeSpawn; without this a reused bullet would be invisible.
    GetTransform().SetLocalScale(_originalScale);
    SetPhysicActive(false);
    if (_body) {
        _body->SetVelocity(Vec3(0));
        _body->SetAngularVelocity(Vec3(0));
    }
    // Cleared after the material swap above, which still needs to know whether the bullet died.
    _died = false;
    _spent = false;
    // An idle bullet must not keep its target: if the pool is torn down, OnDestroyed would
    // otherwise unlock a unit that another bullet may have locked.
    _target.Reset();
    SetParticleObjectsActive(true);
}

}  // namespace GunModule

ENGINE_TYPE(GunModule::BulletController, "GunModule.BulletController") {
    using B = GunModule::BulletController;
    t.Field("isPlayerBullet", &B::isPlayerBullet).Field("interactableTags", &B::interactableTags);
    t.Field("onRangePassed", &B::onRangePassed).Field("onHit", &B::onHit).Field("onSpawned", &B::onSpawned);
    t.Field("shieldIgnore", &B::shieldIgnore).Field("deathColor", &B::deathColor);
    t.Field("sendGlobalBulletAction", &B::sendGlobalBulletAction).Field("hitParticle", &B::hitParticle);
}
