#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/asset_refs.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/pool/ipoolable.h"
#include "game/enemies/base/enemy_car_data.h"
#include "game/enemies/base/iai_agent.h"
#include "game/weapons/guns/bullet_parameters.h"

class RCarController;
class WeaponController;
namespace engine::navigation {
class NavAgent;
}
namespace engine::physics {
class Rigidbody;
}
namespace engine::vehicle {
class VehicleController;
}

namespace Vortanix {

class Enemy;
class GunController;
class HealthController;
class PlayerController;

/// The brain of a hostile car. Its navigation agent only plans (it never moves the car); every frame
/// the car steers its vehicle kit along the planned path toward its target slot (or the player), brakes
/// into sharp turns at speed, and stops where the path ends. It drives in from outside the arena at
/// full throttle as a dummy, can blow itself up on the player (`suicideBomb`), and at death brakes,
/// turns into a ghost that units pass through, and finally sinks into the ground.
///
/// The wave's `EnemyCarData` is applied by SetData: drag, health factor and per-gun overrides, always
/// on the template's own values, so a car reused from the object pool never compounds them.
class CarAI : public engine::Component, public IAIAgent, public engine::pool::IPoolable {
public:
    /// Snap to face the target while outside the camera view.
    bool rotateToTargetWhenOffscreen = false;
    /// Margin beyond the screen edges (viewport units) before the car counts as off screen.
    float offscreenOffset = 0.2f;
    /// Drive at the player's position instead of the assigned target slot.
    bool aimForPlayerPosition = false;
    /// Explode on touching the player.
    bool suicideBomb = false;
    /// Longest lead the planned position may have over the car. [Unit: wu] [Limits: > 0]
    float navmeshMaxAllowedDistance = 20;
    /// Closer than this to the planned position the car stops. [Unit: wu]
    float navmeshReachedDistance = 0;
    /// Turn angle from which the car brakes. [Unit: degrees]
    float breakAngleThreshold = 35;
    /// Speed above which that braking applies. [Unit: wu/s, the kit's CurrentSpeed]
    float breakMinSpeedThreshold = 30;
    /// Spawned at the car's position when a suicide car goes off.
    engine::TemplateRef suicideExplosion;
    /// Dummy movement (scripted straight drive-in) is on.
    bool movingDummy = false;
    /// Layer of the walls a driving-in car passes through. A car whose drive-in ends while it still
    /// overlaps such a wall stays able to pass through walls until it is clear of them, so the wall does
    /// not throw it back out.
    std::string arenaWallLayer = "ArenaWall";
    /// How far around the car's middle a wall still counts as overlapping. [Unit: wu]
    float wallClearance = 2.2f;
    /// Seconds of the final sink and the world height it ends at.
    float sinkDuration = 1;
    float sinkHeight = -3;
    /// A car that drives on for this long while moving slower than `pressedSpeed` is pressed against
    /// something (a wall, another car, the player's car wedged on it): it backs off for `backOffSeconds`
    /// and comes on again. 0: it pushes on for ever. [Unit: s] [Limits: >= 0]
    float backOffAfterSeconds = 0;
    float backOffSeconds = 1;  ///< [Unit: s] [Limits: >= 0]
    float pressedSpeed = 1;    ///< [Unit: wu/s, the kit's CurrentSpeed] [Limits: >= 0]

    // IAIAgent
    void SetTarget(engine::Vec3 targetPosition) override { _targetPosition = targetPosition; }
    void ClearTarget() override { _targetPosition.reset(); }
    void OnTargetDeath() override;
    void Destroy() override;
    void MoveDummy(bool dummy) override;

    /// Starts the set-up with a wave's data: drag, rig and health at once, the data's guns one frame
    /// later (after the spawner's dummy pause has switched the template's weapons off).
    void SetData(const EnemyCarData& data);
    /// The same routine, for callers that want its handle.
    engine::Routine SetUp(EnemyCarData data);

    bool HasTarget() const { return _targetPosition.has_value(); }
    std::optional<engine::Vec3> TargetPosition() const { return _targetPosition; }
    /// The template lacks a part the car needs (error line at creation); it stays still and harmless.
    bool IsBroken() const { return _broken; }
    /// Whether the car is outside the main camera's view by more than `offscreenOffset`.
    bool IsOffscreen() const;
    /// The point the car steered toward at its last frame (on the path, at most
    /// `navmeshMaxAllowedDistance` ahead).
    engine::Vec3 PlannedPosition() const { return _plannedPosition; }

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnCollisionEnter(const engine::physics::Collision& collision) override;
    void OnSpawned() override;
    void OnDespawned() override;

private:
    /// A gun's own values as the template has them, put back before each wave's factors.
    struct GunBase {
        GunController* gun;
        bool burstFire;
        float fireRate, fireDelay, burstDelay;
        int burstFireCount;
        BulletParameters bullets;
    };

    void FindParts();
    void Drive(engine::Vec3 aimPoint);
    void Stop();
    /// Whether the car backs off this frame (see backOffAfterSeconds).
    bool BackingOff();
    void FaceTarget();
    void ApplyGunOverrides(const EnemyCarData& data);
    GunController* GunFor(const WaveGunParameters& override, std::size_t index);
    void RestoreGunBase(GunController& gun);
    void Explode();
    /// Keeps a car that has just ended its drive-in passing through walls while it still overlaps one.
    void ClearWalls();
    void ResetForReuse();
    engine::Routine Sink();

    engine::navigation::NavAgent* _agent = nullptr;
    engine::vehicle::VehicleController* _car = nullptr;
    engine::physics::Rigidbody* _body = nullptr;
    ::RCarController* _rCarController = nullptr;
    Enemy* _enemy = nullptr;
    HealthController* _health = nullptr;
    engine::Ref<PlayerController> _playerController;
    std::optional<engine::Vec3> _targetPosition;
    engine::Vec3 _plannedPosition{0};
    bool _partsFound = false;
    bool _broken = false;
    bool _dead = false;
    bool _spawnedPoolable = false;
    bool _offMeshWarned = false;
    bool _clearingWalls = false;
    int _unplacedFrames = 0;
    float _pressedFor = 0;   // seconds driven on while slower than pressedSpeed
    float _backOffLeft = 0;  // seconds of backing off still to go
    // Template values, so a reused car's wave data applies to them rather than compounds.
    float _baseHealth = 0;
    float _baseDrag = 0;
    float _baseAngularDrag = 0;
    std::vector<GunBase> _gunBases;
    /// Weapon types the wave's data switched on, switched off again when the car goes back to the pool.
    std::vector<WeaponType> _armed;
    engine::RoutineHandle _setUp;
    engine::RoutineHandle _sinking;
};

}  // namespace Vortanix
