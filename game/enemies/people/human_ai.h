#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/pool/ipoolable.h"
#include "game/enemies/base/iai_agent.h"
#include "game/enemies/base/iknockbackable.h"
#include "game/enemies/health/damage_material_controller.h"

namespace engine::animation {
class Animator;
}
namespace engine::navigation {
class NavAgent;
class NavMesh;
}
namespace engine::physics {
class Collider;
class Rigidbody;
}
namespace engine::render {
class Material;
class MeshRenderer;
}
namespace Helpers {
class RagdollKiller;
}

namespace Vortanix {

class HealthController;
class PlayerController;
struct EnemyHumanData;

/// The brain of a person on foot. Walks in straight as a dummy, then chases its target with the
/// navigation agent, strikes when the player's car is within reach (the strike animation's hit event
/// calls DamagePlayer), can be knocked back, and at death falls as a ragdoll, stops blocking cars after
/// `ghostLayerDelay` seconds and finally sinks into the ground. Pooled: a reused person gets its
/// health, ragdoll, animator and template values back.
class HumanAI : public engine::Component,
                public IAIAgent,
                public IKnockbackable,
                public engine::pool::IPoolable {
public:
    /// Horizontal distance to the player below which the person strikes.
    float strikeDistance = 1;
    /// Damage of one strike (times the wave's strike factor).
    float strikeDamage = 3;
    /// Straight-line speed of the dummy walk-in, units per second.
    float dummySpeed = 10;
    /// Navigation speed (times the wave's movement factor), units per second.
    float movementSpeed = 1;
    /// The body collider used while alive.
    engine::Ref<engine::physics::Collider> selfCollider;
    /// The limb colliders, enabled only while dead.
    std::vector<engine::Ref<engine::physics::Collider>> ragdollColliders;
    /// Put on the first mesh renderer below the person at death (optional).
    RenderAssetField<engine::render::Material> deadMaterial;
    bool movingDummy = false;
    /// Impulse strength of a bullet's knock-back.
    float knockBackForce = 10;
    /// How far the target must move from the destination last given to the agent before it is given
    /// again: the slot rides on a moving car, and planning anew every frame for every person is what
    /// a large horde would spend its time on.
    float repathDistance = 0.5f;
    /// Seconds after death before the limbs move to the "CarGhost" layer.
    float ghostLayerDelay = 2;
    /// Seconds of the final sink, and the absolute height it ends at.
    float sinkDuration = 1;
    float sinkHeight = -2;
    /// Farther than this from the player's car (horizontally) a person is animated only every
    /// `farAnimationInterval` frames, holding its pose in between: far away the difference does not
    /// show, and a large crowd's animation is much of its cost. [Unit: wu]
    float farAnimationDistance = 12;
    /// [Limits: >= 1] Frames between two animation updates of a far person (1: every frame).
    int farAnimationInterval = 1;
    /// Only while at least this many agents walk the navigation mesh: a small crowd costs little, and
    /// every person in it is animated every frame.
    int farAnimationCrowd = 0;

    // IAIAgent
    void SetTarget(engine::Vec3 targetPosition) override;
    void ClearTarget() override;
    void OnTargetDeath() override;
    void Destroy() override;
    void MoveDummy(bool dummy) override;
    // IKnockbackable
    void KnockBack(engine::Vec3 direction) override;

    /// Applies a wave's factors to the template's values (never compounding on a reused person).
    void FactorData(const EnemyHumanData& data);
    /// A physics push: the body turns dynamic, the agent off, until the body has settled.
    void AddForce(engine::Vec3 direction, float force);
    void ActivatePhysics();
    void DeactivatePhysics() { DeactivatePhysics(0); }
    void DeactivatePhysics(float delay);
    /// Called by the strike animation at its hit time.
    void DamagePlayer();
    /// Throws the ragdoll of a dead person (velocity change on every limb).
    void ThrowRagdoll(engine::Vec3 velocityChange);

    bool IsPhysicsActive() const;
    bool IsDead() const { return _isDead; }
    bool IsStriking() const { return _isStriking; }
    std::optional<engine::Vec3> TargetPosition() const { return _targetPosition; }
    engine::navigation::NavAgent* NavigationAgent() const { return _navAgent; }
    engine::physics::Rigidbody* Body() const { return _body; }
    engine::animation::Animator* AnimatorComponent() const { return _animator; }
    Helpers::RagdollKiller* Ragdoll() const { return _ragdollKiller; }

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnSpawned() override;
    void OnDespawned() override;

private:
    void FindParts();
    void SetRagdollColliders(bool enabled);
    void SetStrike(bool striking);
    void UpdateAnimationSpeed();
    void Steer();
    void SteerToNearestMeshPoint(engine::Vec3 target);
    bool OnCourse() const;
    void ForgetDestination();
    void CheckStrike();
    void UpdateAnimationRate(float playerDistanceSquared);
    void ApplyDeadMaterial();
    void RestoreTemplateValues();
    engine::Routine WaitSlowDownAndDeactivatePhysic(float delay);
    engine::Routine MoveToGhostLayer();
    engine::Routine Sink();

    engine::animation::Animator* _animator = nullptr;
    Helpers::RagdollKiller* _ragdollKiller = nullptr;
    engine::navigation::NavAgent* _navAgent = nullptr;
    engine::navigation::NavMesh* _navMesh = nullptr;  // a world service: lives as long as the world
    engine::physics::Rigidbody* _body = nullptr;
    HealthController* _health = nullptr;
    engine::physics::Collider* _selfCollider = nullptr;
    std::vector<engine::physics::Collider*> _ragdollColliders;
    engine::Ref<PlayerController> _playerController;
    bool _partsFound = false;
    bool _isDead = false;
    bool _isStriking = false;
    std::optional<engine::Vec3> _targetPosition;
    bool _spawnedPoolable = false;
    bool _offMeshWarned = false;
    std::optional<engine::Vec3> _lastDestination;  // last target steered for
    // The last target was off the mesh: the agent walks to `_lastMeshPoint`, the mesh point nearest it.
    bool _offMeshTarget = false;
    std::optional<engine::Vec3> _lastMeshPoint;
    // Template values, so a reused person's wave factors apply to them rather than compound.
    float _baseStrikeDamage = 0;
    float _baseMovementSpeed = 0;
    float _baseHealth = 0;
    engine::render::MeshRenderer* _deadRenderer = nullptr;
    std::shared_ptr<engine::render::Material> _livingMaterial;
    std::vector<int> _ragdollLayers;
    engine::ScopedConnection _damaged;  // plays the hit flinch
    engine::RoutineHandle _settling;
    engine::RoutineHandle _ghosting;
    engine::RoutineHandle _sinking;
};

}  // namespace Vortanix
