/*
 * Drives one person from walk-in to removal. As a dummy it is moved straight ahead in
 * OnPhysicsStep; under AI control OnFrame feeds the animator, steers the navigation agent and
 * switches the strike on and off. Movement has one owner at a time: a push turns the agent off and
 * the body dynamic until a routine sees it settle. OnTargetDeath swaps the living setup for the
 * ragdoll, Destroy sinks the body, and OnSpawned and OnDespawned bring a pooled copy back to its
 * template state. FindParts must have run before any of this, so the entry points that may come
 * early call it themselves.
 */
#include "game/enemies/people/human_ai.h"

#include <algorithm>

#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/animation/animator.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/pool/object_pool.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "game/enemies/base/enemy_human_data.h"
#include "game/enemies/health/health_controller.h"
#include "game/enemies/people/ragdoll_killer.h"
#include "game/vehicle/player_controller.h"

namespace Vortanix {

namespace {
// Hashed once at start-up so that per-frame animator calls pass an integer. The strings must match
// the parameter names in the animator's own data.
const int kSpeedId = engine::animation::Animator::StringToHash("_speed");
const int kStrikeId = engine::animation::Animator::StringToHash("_strike");
const int kHitId = engine::animation::Animator::StringToHash("_hit");
constexpr int kStrikeLayer = 1;
/// How far from an off-mesh destination (brought within the mesh's bounds) a mesh point is looked for.
constexpr float kOffMeshSearch = 20;
}  // namespace

// The spawner calls MoveDummy and FactorData in the frame it makes a person, before the person's first
// frame, so what they reach is found at creation.
void HumanAI::OnCreated() { FindParts(); }

void HumanAI::FindParts() {
    // Runs once per object, not once per life: a second pass would add the limb colliders again
    // and take values already scaled by a wave as the template's.
    if (_partsFound) return;
    _partsFound = true;
    _animator = GetComponent<engine::animation::Animator>();
    _ragdollKiller = GetComponentInChildren<Helpers::RagdollKiller>(true);
    _navAgent = GetComponent<engine::navigation::NavAgent>();
    _body = GetComponent<engine::physics::Rigidbody>();
    _health = GetComponent<HealthController>();
    // The pool renews every handle of a reused copy, so the parts are kept as plain pointers: they are
    // parts of this object and live exactly as long as it.
    _selfCollider = selfCollider.Get();
    for (const auto& c : ragdollColliders)
        if (c) _ragdollColliders.push_back(c.Get());
    _baseStrikeDamage = strikeDamage;
    _baseMovementSpeed = movementSpeed;
    // Zero stands for no health component; RestoreTemplateValues then leaves health alone.
    _baseHealth = _health ? _health->InitialHealth() : 0;
    if (!deadMaterial.asset && !deadMaterial.path.empty())
        deadMaterial.asset = GetWorld().Service<engine::render::RenderScene>().LoadMaterial(deadMaterial.path);
    // The limbs collide only while the person is dead; until then selfCollider stands for the
    // whole body.
    SetRagdollColliders(false);
    if (_navAgent) _navAgent->speed = movementSpeed;
    // HealthController raises OnDamage only for hits that are survived and not diverted, so a
    // killing blow triggers no flinch.
    if (_health && _animator)
        _damaged = _health->OnDamage.Connect([this] {
            if (!_isDead && _animator->IsActiveAndEnabled()) _animator->SetTrigger(kHitId);
        });
}

void HumanAI::OnFirstFrame() {
    FindParts();
    // The player may not exist yet at this point; CheckStrike and DamagePlayer look again while
    // the reference is empty.
    _playerController.Reset(PlayerController::Instance());
}

void HumanAI::FactorData(const EnemyHumanData& data) {
    FindParts();
    // Damage and speed are computed from the stored template values, so a base of 3 with factor 2
    // gives 6 on each reuse, never 12.
    strikeDamage = _baseStrikeDamage * data.strikeDamageFactor;
    movementSpeed = _baseMovementSpeed * data.movementSpeedFactor;
    if (_navAgent) _navAgent->speed = movementSpeed;
    // Health, unlike the other two, is multiplied in place. A reused person must therefore have
    // been through RestoreTemplateValues first: 100 with factor 1.5 gives 150, and a second call
    // without it would give 225.
    if (_health) _health->FactorHealth(data.healthFactor);
}

void HumanAI::SetTarget(engine::Vec3 targetPosition) { _targetPosition = targetPosition; }

void HumanAI::ClearTarget() { _targetPosition.reset(); }

void HumanAI::MoveDummy(bool dummy) {
    FindParts();
    // The next Steer then plans a fresh route instead of taking the one from before the switch as
    // still good.
    ForgetDestination();
    if (_navAgent) _navAgent->SetEnabled(!dummy);
    movingDummy = dummy;
}

void HumanAI::OnFrame() {
    // The dummy walk-in sets its own animation speed in OnPhysicsStep, and a dead person's
    // animator is off.
    if (movingDummy || _isDead) return;
    UpdateAnimationSpeed();
    Steer();
    CheckStrike();
}

void HumanAI::UpdateAnimationSpeed() {
    if (!_animator) return;
    float speed = 0;
    // Only the part of the velocity along the facing direction counts: moving at 2 units per
    // second, 60 degrees off, plays as 1. Sliding backwards is held at 0, and so is a person whose
    // agent is off.
    if (_navAgent && _navAgent->IsActiveAndEnabled())
        speed = std::max(0.f, glm::dot(_navAgent->Velocity(), GetTransform().Forward()));
    _animator->SetFloat(kSpeedId, speed);
}

void HumanAI::Steer() {
    if (!_targetPosition || !_navAgent || !_navAgent->IsActiveAndEnabled()) return;
    // People walk on the ground: the slot's height (it rides on a car that can tip or jump) says
    // nothing about where to walk, so the destination is taken at the person's own height.
    const engine::Vec3 target{_targetPosition->x, GetTransform().Position().y, _targetPosition->z};
    // Compared with the destination last handled, not with last frame's target, so slow drift adds
    // up: at a repathDistance of 0.5 a shift of 0.3 is ignored, but another 0.3 the same way
    // brings a new plan.
    if (_lastDestination && engine::math::FlatLength(target - *_lastDestination) < repathDistance && OnCourse())
        return;
    // Stored before the request so that a target off the mesh is held back by the same distance
    // test.
    _lastDestination = target;
    // A target known to be off the mesh is not asked for again: the failed request would drop the path
    // and every re-plan would be planned in full.
    if (!_offMeshTarget && _navAgent->SetDestination(target)) return;
    // The request can also fail because the person itself is off the mesh; a nearby mesh point for
    // the target would not help then.
    if (!_navAgent->IsOnNavMesh()) return;
    SteerToNearestMeshPoint(target);
}

// The target is nowhere near the mesh (slots of a large crowd lie beyond the walls): walk to the mesh
// point nearest it, planned again only when that point moves.
void HumanAI::SteerToNearestMeshPoint(engine::Vec3 target) {
    auto* mesh = GetWorld().FindService<engine::navigation::NavMesh>();
    engine::navigation::NavMeshHit hit;
    if (!mesh) return;
    // Brought inside the mesh's bounds first, so a target far beyond its edge still finds the edge.
    const engine::Vec3 inside = glm::clamp(target, mesh->BoundsMin(), mesh->BoundsMax());
    if (!mesh->SamplePosition(inside, hit, kOffMeshSearch)) return;
    // The hit is compared with the original target, not the clamped one. If they nearly coincide,
    // the target itself is requested and Steer goes back to asking directly.
    if (engine::math::FlatLength(hit.position - target) < repathDistance) {  // back on the mesh
        _offMeshTarget = false;
        _lastMeshPoint.reset();
        _navAgent->SetDestination(target);
        return;
    }
    const bool pathKept = _offMeshTarget;  // no failed request dropped it this frame
    _offMeshTarget = true;
    // One warning per life: OnDespawned clears the flag, while a new target or a dummy switch does
    // not.
    if (!_offMeshWarned) {
        _offMeshWarned = true;
        const engine::Vec3 t = target;
        engine::Log::Warning(fmt::format(
            "HumanAI on \"{}\": destination ({:.2f}, {:.2f}, {:.2f}) is off the navigation mesh; walking to the "
            "nearest point ({:.2f}, {:.2f}, {:.2f})",
            Owner().Name(), t.x, t.y, t.z, hit.position.x, hit.position.y, hit.position.z));
    }
    // The nearest point often stays put while the target moves about outside the walls, so the
    // plan is kept even though the target passed Steer's distance test. On the first off-mesh
    // frame pathKept is false, because the failed request has just dropped the path.
    if (pathKept && _lastMeshPoint && engine::math::FlatLength(hit.position - *_lastMeshPoint) < repathDistance &&
        OnCourse())
        return;
    _lastMeshPoint = hit.position;
    _navAgent->SetDestination(hit.position);
}

// Following its path, or arrived and still standing where it arrived (pushed away, it walks back).
bool HumanAI::OnCourse() const {
    if (_navAgent->HasPath()) return true;
    // Measured from the agent's own destination, which for an off-mesh target is the mesh point.
    // With a stoppingDistance of 1 and a repathDistance of 0.5, a person pushed 2 units away is
    // off course and gets a new plan.
    return engine::math::FlatLength(GetTransform().Position() - _navAgent->Destination()) <=
           _navAgent->stoppingDistance + repathDistance;
}

void HumanAI::ForgetDestination() {
    // These three describe one route and are dropped together. A leftover _offMeshTarget would
    // send the next target to the mesh-point search without a direct request first.
    _lastDestination.reset();
    _lastMeshPoint.reset();
    _offMeshTarget = false;
}

void HumanAI::CheckStrike() {
    if (!_targetPosition) return;
    if (!_playerController) _playerController.Reset(PlayerController::Instance());
    if (!_playerController) return;
    const engine::Vec3 me = GetTransform().Position();
    const engine::Vec3 player = _playerController->Owner().GetTransform().Position();
    const float dx = player.x - me.x, dz = player.z - me.z;
    const float distanceSquared = dx * dx + dz * dz;
    // Reach is measured to the player itself, while the steering target may be a slot beside it.
    // Squares avoid a root: offsets of 0.6 and 0.7 give 0.85, within a strikeDistance of 1.
    const bool inReach = distanceSquared < strikeDistance * strikeDistance;
    if (inReach != _isStriking) SetStrike(inReach);
    // Comes after SetStrike so that a person who starts striking this frame returns to full
    // animation rate at once.
    UpdateAnimationRate(distanceSquared);
}

void HumanAI::UpdateAnimationRate(float playerDistanceSquared) {
    // Leaves early only if the animator already runs every frame; if farAnimationInterval is set
    // back to 1 during play, a slowed animator still gets through to be reset.
    if (!_animator || (farAnimationInterval <= 1 && _animator->UpdateInterval() == 1)) return;
    if (!_navMesh) _navMesh = GetWorld().FindService<engine::navigation::NavMesh>();
    // Without a navigation mesh there is no crowd to count, and everyone is animated each frame.
    const bool crowded = _navMesh && _navMesh->AgentCount() >= farAnimationCrowd;
    // A striking person is always animated every frame: its hit event times the damage.
    const bool far =
        crowded && !_isStriking && playerDistanceSquared > farAnimationDistance * farAnimationDistance;
    const int interval = far ? std::max(1, farAnimationInterval) : 1;
    if (interval != _animator->UpdateInterval()) _animator->SetUpdateInterval(interval);
}

void HumanAI::SetStrike(bool striking) {
    _isStriking = striking;
    if (_animator) {
        // The flag and the layer weight change together: the weight decides whether the strike
        // layer shows at all.
        _animator->SetBool(kStrikeId, striking);
        _animator->SetLayerWeight(kStrikeLayer, striking ? 1.f : 0.f);
    }
    // Turns once, at the start of the strike, toward the steering target at the person's own
    // height so that the body does not tilt. The length test skips a target at the person's own
    // spot, which gives no direction to face.
    if (striking && _targetPosition) {
        engine::Transform& t = GetTransform();
        const engine::Vec3 me = t.Position();
        engine::Vec3 look{_targetPosition->x, me.y, _targetPosition->z};
        if (glm::length(look - me) > 1e-4f) t.LookAt(look);
    }
}

void HumanAI::OnPhysicsStep() {
    if (!movingDummy || _isDead) return;
    engine::Transform& t = GetTransform();
    const float step = GetWorld().GetTime().FixedDeltaTime();
    // A dummySpeed of 10 with a 0.02 s step moves the person 0.2 units. The heading is not
    // corrected on the way, so whoever places the person must aim it.
    const engine::Vec3 next = t.Position() + t.Forward() * dummySpeed * step;
    if (_body)
        _body->MovePosition(next);
    else
        t.SetPosition(next);
    if (_animator) _animator->SetFloat(kSpeedId, dummySpeed);
}

void HumanAI::DamagePlayer() {
    if (_isDead) return;
    if (!_playerController) _playerController.Reset(PlayerController::Instance());
    if (!_playerController) return;
    // Reach is not measured again at the hit. Going through Damage lets a DamageBypass listener on
    // the player take the strike instead of its health.
    if (HealthController* health = _playerController->Health()) health->Damage(strikeDamage);
}

// --- knock-back --------------------------------------------------------------------------------

bool HumanAI::IsPhysicsActive() const { return _body && !_body->IsKinematic(); }

void HumanAI::KnockBack(engine::Vec3 direction) {
    // While one push is still settling, further knock-backs are dropped, so rapid hits do not add
    // up. AddForce called directly has no such limit.
    if (IsPhysicsActive()) return;
    AddForce(direction, knockBackForce);
}

void HumanAI::AddForce(engine::Vec3 direction, float force) {
    if (!_body || _isDead) return;
    // Must come before the impulse, because a kinematic body does not respond to forces.
    ActivatePhysics();
    _body->AddForce(direction * force, engine::physics::ForceMode::Impulse);
    // The half second lets the impulse take effect; a speed test made straight away could find the
    // body still slow and end the push.
    _settling = StartRoutine(WaitSlowDownAndDeactivatePhysic(0.5f));
}

void HumanAI::ActivatePhysics() {
    // An earlier settling routine left running would make the body kinematic again in the middle
    // of the new push.
    _settling.Stop();
    if (_body) _body->isKinematic = false;
    if (_navAgent) _navAgent->SetEnabled(false);
}

void HumanAI::DeactivatePhysics(float delay) {
    _settling.Stop();
    _settling = StartRoutine(WaitSlowDownAndDeactivatePhysic(delay));
}

// Waits out the delay, then until the body moves at no more than 1 unit per second, and hands
// movement back. With a delay of 0 only the speed counts.
engine::Routine HumanAI::WaitSlowDownAndDeactivatePhysic(float delay) {
    if (delay > 0) co_await engine::WaitSeconds{delay};
    while (_body && glm::length(_body->Velocity()) > 1.f) co_await engine::NextFrame{};
    if (_body) _body->isKinematic = true;
    // Navigation comes back only for a person under AI control: the dummy walk-in and the dead keep
    // the agent off.
    if (_navAgent && !movingDummy && !_isDead) _navAgent->SetEnabled(true);
}

// --- death and removal -------------------------------------------------------------------------

void HumanAI::SetRagdollColliders(bool enabled) {
    for (auto* c : _ragdollColliders) c->SetEnabled(enabled);
}

void HumanAI::OnTargetDeath() {
    FindParts();
    // A pending settle belongs to the living person and must not go on working on the body after
    // death.
    _settling.Stop();
    // Has to come before _isDead stops OnFrame, since CheckStrike will no longer end the strike.
    if (_isStriking) SetStrike(false);
    if (_navAgent) _navAgent->SetEnabled(false);
    if (_animator) _animator->SetEnabled(false);
    // The root body is held still; from here on the motion belongs to the ragdoll's limbs.
    if (_body) _body->isKinematic = true;
    if (_ragdollKiller) _ragdollKiller->Die();
    _isDead = true;
    if (_selfCollider) _selfCollider->SetEnabled(false);
    SetRagdollColliders(true);
    ApplyDeadMaterial();
    // The same call can reach an inactive object; the state above is still set, but no routine is
    // started on it.
    if (Owner().ActiveInHierarchy()) _ghosting = StartRoutine(MoveToGhostLayer());
}

void HumanAI::ThrowRagdoll(engine::Vec3 velocityChange) {
    if (_ragdollKiller) _ragdollKiller->Throw(velocityChange);
}

void HumanAI::ApplyDeadMaterial() {
    if (!deadMaterial.asset) return;
    if (!_deadRenderer) _deadRenderer = GetComponentInChildren<engine::render::MeshRenderer>(true);
    if (!_deadRenderer) return;
    // Taken at the first death only, before the swap, and kept for later lives; OnDespawned puts
    // it back.
    if (!_livingMaterial) _livingMaterial = _deadRenderer->SharedMaterial();
    _deadRenderer->SetSharedMaterial(deadMaterial.asset);
}

engine::Routine HumanAI::MoveToGhostLayer() {
    co_await engine::WaitSeconds{ghostLayerDelay};
    const int ghost = engine::Layers::NameToLayer("CarGhost");
    // Without that layer in the project the limbs keep their own, and _ragdollLayers stays as it
    // was.
    if (ghost < 0) co_return;
    _ragdollLayers.clear();
    for (auto* c : _ragdollColliders) {
        // Saved in the order of _ragdollColliders, because OnDespawned pairs the two lists by
        // index.
        _ragdollLayers.push_back(c->Owner().Layer());
        c->Owner().SetLayer(ghost);
    }
}

void HumanAI::Destroy() {
    // With colliders off and every limb body kinematic, neither the ground nor gravity works
    // against the sinking, which moves the transform directly.
    SetRagdollColliders(false);
    for (auto* c : _ragdollColliders)
        if (auto* body = c->AttachedRigidbody()) body->isKinematic = true;
    if (_ragdollKiller)
        for (auto* body : _ragdollKiller->Bodies()) body->isKinematic = true;
    if (Owner().ActiveInHierarchy()) _sinking = StartRoutine(Sink());
}

engine::Routine HumanAI::Sink() {
    engine::Transform& t = GetTransform();
    const float startHeight = t.Position().y;
    float elapsed = 0;
    while (elapsed < sinkDuration) {
        co_await engine::NextFrame{};
        elapsed += GetWorld().GetTime().DeltaTime();
        const float k = sinkDuration > 0 ? std::clamp(elapsed / sinkDuration, 0.f, 1.f) : 1.f;
        engine::Vec3 p = t.Position();
        // Interpolates from the height at the start to the absolute sinkHeight: from 0 to -2 in 1
        // second, y is -0.5 after a quarter second. A sinkDuration of 0 skips the loop and removes
        // the person at once.
        p.y = startHeight + (sinkHeight - startHeight) * k;
        t.SetPosition(p);
    }
    // Set by OnSpawned, so only a person that came from the pool goes back to it.
    if (_spawnedPoolable)
        GetWorld().Service<engine::pool::ObjectPool>().Despawn(Owner());
    else
        GetWorld().Destroy(Owner());
}

// --- pool --------------------------------------------------------------------------------------

void HumanAI::OnSpawned() {
    FindParts();
    _spawnedPoolable = true;
    // Undoes the stop that OnDespawned may have left on the agent.
    if (_navAgent) _navAgent->SetStopped(false);
    RestoreTemplateValues();
}

void HumanAI::RestoreTemplateValues() {
    strikeDamage = _baseStrikeDamage;
    movementSpeed = _baseMovementSpeed;
    if (_navAgent) _navAgent->speed = movementSpeed;
    if (_health && _health->InitialHealth() != _baseHealth && _baseHealth > 0) {
        // InitialHealth has no setter, so the template value is written as current health and
        // FactorHealth(1) makes it the maximum. Someone who died with a maximum of 150 and a base
        // of 100 comes back as 100 of 100.
        _health->health = _baseHealth;
        _health->FactorHealth(1);
    }
    // Covers the case where the maximum was never changed but health was lost.
    if (_health && _health->health != _health->InitialHealth()) _health->Revive();
}

void HumanAI::OnDespawned() {
    // The routines end first, so none of them goes on moving, ghosting or sinking a copy that lies
    // in the pool.
    _settling.Stop();
    _ghosting.Stop();
    _sinking.Stop();
    if (_ragdollKiller) _ragdollKiller->Revive();
    if (_animator) _animator->SetEnabled(true);
    _isDead = false;
    _isStriking = false;
    _offMeshWarned = false;
    _targetPosition.reset();
    ForgetDestination();
    SetRagdollColliders(false);
    // The list is empty if the person was put away before the ghost layer was reached, and the
    // limbs then keep their layers.
    for (std::size_t i = 0; i < _ragdollLayers.size() && i < _ragdollColliders.size(); ++i)
        _ragdollColliders[i]->Owner().SetLayer(_ragdollLayers[i]);
    _ragdollLayers.clear();
    if (_selfCollider) _selfCollider->SetEnabled(true);
    if (_body) _body->isKinematic = true;
    // _livingMaterial is still empty for a copy that never died, and its renderer is left alone.
    if (_deadRenderer && _livingMaterial) _deadRenderer->SetSharedMaterial(_livingMaterial);
    if (_animator) {
        _animator->SetBool(kStrikeId, false);
        _animator->SetLayerWeight(kStrikeLayer, 0);
        // Returns to every-frame animation, so a person last seen far away does not begin its next
        // life slowed.
        _animator->SetUpdateInterval(1);
    }
    if (_navAgent && _navAgent->IsActiveAndEnabled() && _navAgent->HasPath()) _navAgent->SetStopped(true);
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::HumanAI, "Vortanix.HumanAI") {
    using C = Vortanix::HumanAI;
    t.Field("strikeDistance", &C::strikeDistance).Field("strikeDamage", &C::strikeDamage);
    t.Field("dummySpeed", &C::dummySpeed).Field("movementSpeed", &C::movementSpeed);
    t.Field("selfCollider", &C::selfCollider).Field("ragdollColliders", &C::ragdollColliders);
    t.Field("deadMaterial", &C::deadMaterial).Field("movingDummy", &C::movingDummy);
    t.Field("knockBackForce", &C::knockBackForce).Field("ghostLayerDelay", &C::ghostLayerDelay);
    t.Field("sinkDuration", &C::sinkDuration).Field("sinkHeight", &C::sinkHeight);
    t.Field("repathDistance", &C::repathDistance);
    t.Field("farAnimationDistance", &C::farAnimationDistance).Field("farAnimationInterval", &C::farAnimationInterval);
    t.Field("farAnimationCrowd", &C::farAnimationCrowd);
    t.Operation("DamagePlayer", &C::DamagePlayer).Operation("OnTargetDeath", &C::OnTargetDeath);
    t.Operation("Destroy", &C::Destroy).Operation("MoveDummy", &C::MoveDummy);
    // The cast picks the overload that takes a delay; the bare name would be ambiguous between the
    // two.
    t.Operation("DeactivatePhysics", static_cast<void (C::*)(float)>(&C::DeactivatePhysics));
    t.Operation("ActivatePhysics", &C::ActivatePhysics);
}
