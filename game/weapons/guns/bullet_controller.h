#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/asset_refs.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/scene_event.h"
#include "engine/pool/ipoolable.h"
#include "game/vehicle/ibullet_spawner.h"
#include "game/weapons/guns/bullet_parameters.h"

namespace engine::physics {
class Collider;
class Rigidbody;
}  // namespace engine::physics
namespace engine::render {
class Material;
class MeshRenderer;
class ParticleSystem;
}  // namespace engine::render
namespace Vortanix {
class HealthController;
}

namespace GunModule {

/// One bullet in flight: straight or homing on a kinematic body, it hurts the first target of its
/// interactable tags that its trigger touches, then goes away (back to the pool when it came from
/// there). At the end of its life it vanishes, or falls as a body when its parameters say so.
class BulletController : public engine::Component, public engine::pool::IPoolable, public Vortanix::ISpawnedBullet {
public:
    bool isPlayerBullet = false;
    /// Tags of what it may hit; the gun sets them from its aim tags at launch.
    std::vector<std::string> interactableTags;
    /// Raised when it dies of old age.
    engine::SceneEvent<> onRangePassed;
    /// Raised when it damages a target.
    engine::SceneEvent<> onHit;
    /// Raised when it is taken from the object pool.
    engine::SceneEvent<> onSpawned;
    /// Raised when it starts to go away.
    engine::Event<BulletController&> onDespawned;
    /// Shields let it through (set on every player bullet).
    bool shieldIgnore = false;
    /// Colour of a dead bullet that falls as a body.
    engine::Color deathColor{0.5f, 0.5f, 0.5f, 1};
    /// Announce hits through the global action manager.
    bool sendGlobalBulletAction = false;
    /// Hit effect, taken from the object pool at the hit point.
    engine::TemplateRef hitParticle;

    /// Seconds of game time since the bullet was spawned.
    float Age() const;
    /// Caches its body, collider, renderer, colour and particle systems; only the first call acts.
    void Initialize();
    /// Launches the bullet with its own copy of `bulletParameters` from `firePosition` (world), after
    /// `delay` seconds of game time (hidden and still until then), homing on `target` when homing.
    void FireBullet(const Vortanix::BulletParameters& bulletParameters, engine::Vec3 firePosition,
                    engine::Vec3 initialVelocity, Vortanix::HealthController* target, float delay);
    /// Goes away: after `delay` seconds, shrinking over 0.5 s first with `scaleDown`.
    void DeSpawn(float delay, bool scaleDown);
    /// The body is kinematic and the collider a trigger exactly when `active` is false.
    void SetPhysicActive(bool active);

    const Vortanix::BulletParameters& Parameters() const { return _bulletParameters; }
    /// The target it was launched at, null when none or gone.
    Vortanix::HealthController* Target() const;
    bool Died() const { return _died; }
    /// It has hit (or is going away) and acts on nothing more.
    bool Spent() const { return _spent; }
    /// Counts its hits and kills for this weapon type in the weapon statistics (-1: not counted).
    void SetStatsWeapon(int weaponType) { _statsWeapon = weaponType; }

    void SetShieldIgnore(bool ignore) override { shieldIgnore = ignore; }

    void OnCreated() override;
    void OnDestroyed() override;
    void OnPhysicsStep() override;
    void OnTriggerEnter(engine::physics::Collider& other) override;
    void OnSpawned() override;
    void OnDespawned() override;

private:
    engine::Routine Launch(engine::Vec3 firePosition, float delay);
    void StraightMove(float dt);
    void HomingMove(float dt);
    void Die();
    /// Damages the health found at `other`; true when there was a health component, alive or not.
    bool Shoot(engine::physics::Collider& other);
    void KnockBack(engine::physics::Collider& other);
    void PlayHitParticle();
    void SetRenderersVisible(bool visible);
    void SetParticleObjectsActive(bool active);
    void SetColor(engine::Color color);
    void PlaceAt(engine::Vec3 position);
    void GoAway();

    // Parts of the bullet's own object tree: they live exactly as long as the bullet, and raw pointers
    // survive the pool renewing the copy's handles.
    engine::physics::Rigidbody* _body = nullptr;
    engine::physics::Collider* _collider = nullptr;
    engine::render::MeshRenderer* _meshRenderer = nullptr;
    std::vector<engine::render::ParticleSystem*> _particles;
    std::vector<std::shared_ptr<engine::render::Material>> _sharedMaterials;

    engine::Ref<Vortanix::HealthController> _target;
    Vortanix::BulletParameters _bulletParameters;
    bool _initialized = false;
    engine::Vec3 _initialVelocity{0};
    bool _died = false;
    bool _spent = false;
    float _timer = 0;
    engine::Vec3 _originalScale{1};
    bool _isPooled = false;
    engine::Color _originalColor;
    float _bornTime = 0;
    int _statsWeapon = -1;
};

}  // namespace GunModule
