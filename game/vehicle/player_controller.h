#pragma once
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "game/core/iaction.h"
#include "game/core/istats.h"
#include "game/core/singleton.h"
#include "game/economy/consumables/weapon_upgrade.h"

namespace engine::physics {
class Rigidbody;
}
namespace engine::vehicle {
class VehicleController;
}
class RCarController;

namespace Vortanix {

class HealthController;
class TargetAreaController;

/// The hub of the player's car: how the rest of the game reaches the player. Counts play-throughs in
/// the persistent record, loses the game when the car dies, takes passive and weapon upgrades.
class PlayerController : public Helpers::Singleton<PlayerController>,
                         public Core::Interfaces::IAction,
                         public Core::Interfaces::IStats {
public:
    float luck = 0.1f;
    engine::Ref<TargetAreaController> targetAreaController;
    int speedEffectFrameLimit = 10;
    engine::Event<> OnPlayerDamage;
    engine::Event<> OnPlayerCollidedEnemy;
    engine::Event<> OnPlayerCollidedObstacle;
    engine::Event<int> NewLoopStarted;

    /// The singleton's luck (0 when there is no player).
    static float Luck();
    engine::physics::Rigidbody* Body() const { return _body; }
    ::RCarController* RCarController() const { return _rCarController; }
    engine::vehicle::VehicleController* Car() const { return _carController; }
    HealthController* Health() const { return _healthController; }
    /// The car's current speed, world units per second.
    float Speed() const;

    void Damage(float damage);
    void IncreaseHealth(float percentage);
    void IncreaseHealthRegen(float percentage);
    void IncreaseMaxSpeed(float dragDecrease);
    void IncreaseLuck(float additiveLuck);
    void UpgradeWeapon(const Consumables::WeaponUpgrade& upgrade);
    void DecreaseSpeed(float amount);
    void ResetPlayer();
    std::string GetStats() override;

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;
    void OnCollisionEnter(const engine::physics::Collision& collision) override;

private:
    void HandleGameStarted();
    void HandleGameEnded();

    engine::physics::Rigidbody* _body = nullptr;
    engine::vehicle::VehicleController* _carController = nullptr;
    ::RCarController* _rCarController = nullptr;
    HealthController* _healthController = nullptr;
    std::int64_t _lastSpeedEffectFrame = 0;
    engine::Connection _gameStarted, _gameEnded, _killed, _damaged;
    std::vector<engine::Connection> _bulletSpawned;
};

/// On other objects: a collision with the player's car slows it down.
class PlayerSpeedDecrease : public engine::Component {
public:
    float speedDecrease = 5;
    void OnCollisionEnter(const engine::physics::Collision& collision) override;
};

}  // namespace Vortanix
