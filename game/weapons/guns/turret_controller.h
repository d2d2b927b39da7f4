#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine
namespace engine::physics {
class SphereCollider;
}
class WeaponController;

namespace Vortanix {

class Enemy;
class GunController;
class HealthController;

/// Sits beside every gun: keeps the living targets inside a detection sphere of the gun's aim range
/// (filtered by the gun's aim tags), ranks them by enemy priority and then distance, turns the gun
/// model toward the best one (leading fast movers), hands the ranking to the gun and switches its
/// firing on while anything is in range.
class TurretController : public engine::Component {
public:
    /// Aiming speed factor (fraction of the remaining turn per second). [Limits: >= 0]
    float rotationSpeed = 10;
    /// Speed factor of the return to rest. [Limits: >= 0]
    float fixRotationSpeed = 10;
    /// Aiming may change the model's pitch.
    bool dynamicXRotation = false;
    /// Aiming may change the model's yaw.
    bool dynamicYRotation = false;
    /// Lead moving targets.
    bool useOffset = false;
    /// Target speeds (x lower, y upper, world units per second) between which the lead grows.
    engine::Vec2 offsetSpeedLimits{0};
    /// Lead distance at the lower (x) and at the upper (y) speed, world units.
    engine::Vec2 offsets{0};
    bool debugLog = false;
    /// Layer of the detection sphere; the project decides what it tests against (an enemy car's turret,
    /// which looks only for the player, uses a layer that ignores everything else).
    std::string rangeLayer = "TurretRange";

    GunController* Gun() const { return _gun.Get(); }
    /// Health components inside the sphere, dead ones included.
    int NumberOfTargets() const { return static_cast<int>(_targetsInRange.size()); }
    const std::vector<engine::Ref<HealthController>>& TargetsInRange() const { return _targetsInRange; }
    /// The living targets in range, highest priority first, then nearest first (equal keys keep the
    /// order of entry); empty when none.
    const std::vector<HealthController*>& GetTargets();
    /// The `priority` of the Enemy on the target's object; 0 without one (the player's car).
    static int GetPriority(const HealthController& target);
    /// The point to aim at: the target's aim point, led along its velocity when `useOffset`.
    engine::Vec3 AimPoint(const HealthController& target) const;
    void SetActive(bool activate);
    /// The carrier died: the turret's parts fall off and go 5 s later; the turret stops for good.
    void DestroyTurret();
    void RotateTowardsTarget(engine::Vec3 aimPosition);
    void RotateToDefaultRotation();
    /// The detection sphere (null before the first frame or without a gun).
    engine::physics::SphereCollider* RangeCollider() const { return _rangeCollider.Get(); }

    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    void CreateRangeCollider();
    /// The sphere follows the gun's aim range, which upgrades and wave factors may change.
    void FollowAimRange();
    void HandleEnter(engine::SceneObject& other);
    void HandleExit(engine::SceneObject& other);
    /// Drops the targets in range that `gone` picks, with their Enemy entries.
    template <class Pred>
    void EraseTargets(Pred gone);
    engine::Quat RestLocalRotation(const engine::Transform& model) const;

    engine::Ref<GunController> _gun;
    engine::Ref<::WeaponController> _weaponController;
    engine::Ref<engine::physics::SphereCollider> _rangeCollider;
    std::vector<engine::Ref<HealthController>> _targetsInRange;
    std::vector<engine::Ref<Enemy>> _enemiesInRange;  // the Enemy of each target in range, when it has one
    engine::Vec3 _initialLocalForward{0, 0, 1};
    /// Rest rotation of each of the gun's models, in the order of its models per bullet count.
    std::vector<engine::Quat> _modelRestRotations;
    std::vector<HealthController*> _ranked;
    struct Ranked {
        std::uint64_t key;    // priority and distance (RankKey)
        std::uint32_t order;  // place in range: ties keep it
    };
    std::vector<Ranked> _scratch;
    /// Every place in range, the living in the last ranking's order first, then the rest.
    std::vector<std::uint32_t> _rankOrder;
    std::vector<std::uint32_t> _unranked;
    std::vector<std::uint32_t> _newPlace;  // EraseTargets: old place -> new place
    bool _destroyed = false;
    std::vector<engine::Connection> _connections;
};

}  // namespace Vortanix
