#include "game/vehicle/player_controller.h"

#include <limits>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/ibullet_spawner.h"
#include "game/vehicle/persistant_data.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/target_area_controller.h"
#include "game/vehicle/weapon_controller.h"

namespace Vortanix {
namespace {

/// Whether any loaded component is a wave spawner (the enemies subsystem's; found by name so the car
/// does not depend on it).
bool SceneHasWaveSpawner(engine::World& world) {
    bool found = false;
    world.ForEachObject([&](engine::SceneObject& o) {
        if (found || !o.ActiveInHierarchy()) return;
        for (auto& c : o.Components())
            if (c->Type() && c->Type()->simpleName == "WaveSpawner" && !c->IsDestroyed()) found = true;
    });
    return found;
}

bool InUnitRange(float percentage) { return percentage > 0 && percentage <= 1; }

nlohmann::json Vector(engine::Vec3 v) { return nlohmann::json::array({v.x, v.y, v.z}); }

/// Adds the player's car to the --report summary, once per world.
class PlayerReport {
public:
    explicit PlayerReport(engine::World& world) {
        world.reportWriters.push_back([](nlohmann::json& report) {
            PlayerController* p = PlayerController::Exists() ? PlayerController::Instance() : nullptr;
            if (!p) return;
            engine::Transform& t = p->Owner().GetTransform();
            HealthController* h = p->Health();
            // The weapon types the car has switched on, as a player sees them firing.
            nlohmann::json weapons = nlohmann::json::array();
            if (::RCarController* rig = p->RCarController())
                for (const auto& [type, weapon] : rig->WeaponControllers)
                    if (rig->IsGunActive(type)) weapons.push_back(static_cast<int>(type));
            report["player"] = {{"position", Vector(t.Position())},
                                {"forward", Vector(t.Forward())},
                                {"speed", p->Speed()},
                                {"health", h ? h->health : 0.f},
                                {"maxHealth", h ? h->InitialHealth() : 0.f},
                                {"weapons", weapons}};
        });
    }
};

}  // namespace

float PlayerController::Luck() {
    PlayerController* p = Instance();
    return p ? p->luck : 0;
}

float PlayerController::Speed() const { return _carController ? _carController->CurrentSpeed() : 0; }

void PlayerController::OnCreated() {
    if (!RegisterInstance()) return;
    GetWorld().Service<PlayerReport>();
    _body = GetComponent<engine::physics::Rigidbody>();
    _carController = GetComponent<engine::vehicle::VehicleController>();
    _healthController = GetComponent<HealthController>();
    _rCarController = GetComponent<::RCarController>();
    Owner().SetTag("Player");
    for (engine::Transform* child : GetTransform().Children()) {
        if (!child->Owner().ActiveInHierarchy()) continue;
        if (auto* area = child->Owner().GetComponentInChildren<TargetAreaController>()) {
            targetAreaController.Reset(area);
            break;
        }
    }
    // Shields let the player's own bullets through.
    for (IBulletSpawner* gun : Owner().GetComponentsInChildren<IBulletSpawner>(true))
        _bulletSpawned.push_back(gun->ConnectBulletSpawned([](ISpawnedBullet& bullet) { bullet.SetShieldIgnore(true); }));
}

void PlayerController::OnFirstFrame() {
    if (auto* actions = Managers::ActionManager::Instance()) {
        _gameStarted = actions->OnGameStarted.Connect([this] { HandleGameStarted(); });
        _gameEnded = actions->OnGameEnded.Connect([this] { HandleGameEnded(); });
    }
    if (_rCarController && SceneHasWaveSpawner(GetWorld())) _rCarController->SetAllTurrets(false);
    if (_healthController) {
        // Wrecked after a win, or before a game starts, the car loses nothing: only a running game is lost.
        _killed = _healthController->OnKilled.Connect([] {
            auto* core = Managers::CoreManager::Instance();
            if (core && core->IsGameStarted()) core->LostGame();
        });
        _damaged = _healthController->OnDamage.Connect([this] { OnPlayerDamage.Raise(); });
    }
}

void PlayerController::OnDestroyed() {
    // Connections to objects that are gone are already dead; disconnecting them is harmless.
    _gameStarted.Disconnect();
    _gameEnded.Disconnect();
    _killed.Disconnect();
    _damaged.Disconnect();
    for (auto& c : _bulletSpawned) c.Disconnect();
}

void PlayerController::HandleGameStarted() {
    PersistantData data = PersistantData::GetData();
    if (data.IsMiddleOfGame) return;
    // At the largest count the counter stays: one more would wrap it to a negative count.
    if (data.NumberOfPlay < std::numeric_limits<int>::max()) data.NumberOfPlay += 1;
    data.IsMiddleOfGame = true;
    data.Save();
    NewLoopStarted.Raise(data.NumberOfPlay);
    engine::Log::Info("New Loop Started " + std::to_string(data.NumberOfPlay));
}

void PlayerController::HandleGameEnded() {
    engine::Log::Info("Game ended!");
    PersistantData data = PersistantData::GetData();
    if (!data.IsMiddleOfGame) {
        engine::Log::Warning("Game ended but there is no middle of game state!");
        return;
    }
    data.IsMiddleOfGame = false;
    data.Save();
}

void PlayerController::Damage(float damage) {
    if (_healthController) _healthController->Damage(damage);
}

void PlayerController::IncreaseHealth(float percentage) {
    if (!InUnitRange(percentage)) {
        engine::Log::Error("Percentage must be between 0 and 1");
        return;
    }
    if (_healthController) _healthController->IncreaseHealth(percentage);
}

void PlayerController::IncreaseHealthRegen(float percentage) {
    if (!InUnitRange(percentage)) {
        engine::Log::Error("Percentage must be between 0 and 1");
        return;
    }
    if (_healthController) _healthController->IncreaseHealthRegen(percentage);
}

void PlayerController::IncreaseMaxSpeed(float dragDecrease) {
    if (_body) _body->drag = std::max(0.f, _body->drag - dragDecrease);
}

void PlayerController::IncreaseLuck(float additiveLuck) { luck += additiveLuck; }

void PlayerController::UpgradeWeapon(const Consumables::WeaponUpgrade& upgrade) {
    if (!_rCarController || !_rCarController->IsGunActive(upgrade.weaponType)) {
        engine::Log::Error("Weapon is not active");
        return;
    }
    auto it = _rCarController->WeaponControllers.find(upgrade.weaponType);
    if (it != _rCarController->WeaponControllers.end()) it->second->OnUpgrade.Raise(upgrade);
}

void PlayerController::DecreaseSpeed(float amount) {
    std::int64_t frame = GetWorld().GetTime().FrameCount();
    if (frame - _lastSpeedEffectFrame <= speedEffectFrameLimit) return;
    if (!_body) return;
    engine::Vec3 velocity = _body->Velocity();
    float length = glm::length(velocity);
    engine::Vec3 direction = length > 0.00001f ? velocity / length : engine::Vec3(0);
    float newSpeed = std::max(0.f, Speed() - amount);
    _body->SetVelocity(direction * newSpeed);
    _lastSpeedEffectFrame = frame;
}

void PlayerController::ResetPlayer() {
    GetTransform().SetPositionAndRotation(engine::Vec3(0), engine::Quat(1, 0, 0, 0));
}

std::string PlayerController::GetStats() {
    return fmt::format("health: {}\ndrag: {:.2f}\nluck: {:.2f}\nplayer current speed: {:.2f}\nplayer break: {}",
                       _healthController ? _healthController->GetHealthString() : std::string("0/0"),
                       _body ? _body->drag : 0.f, luck, Speed(),
                       (_carController && _carController->HandBrake()) ? "True" : "False");
}

void PlayerController::OnCollisionEnter(const engine::physics::Collision& collision) {
    if (!collision.collider) return;
    const std::string& tag = collision.collider->Owner().Tag();
    if (tag == "Enemy")
        OnPlayerCollidedEnemy.Raise();
    else if (tag == "Obstacle")
        OnPlayerCollidedObstacle.Raise();
}

void PlayerSpeedDecrease::OnCollisionEnter(const engine::physics::Collision& collision) {
    if (!collision.collider || collision.collider->Owner().Tag() != "Player") return;
    if (auto* player = PlayerController::Instance()) player->DecreaseSpeed(speedDecrease);
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::PlayerController, "Vortanix.PlayerController") {
    using P = Vortanix::PlayerController;
    t.Field("luck", &P::luck).Field("speedEffectFrameLimit", &P::speedEffectFrameLimit);
    t.Event("OnPlayerDamage", &P::OnPlayerDamage).Event("OnPlayerCollidedEnemy", &P::OnPlayerCollidedEnemy);
    t.Event("OnPlayerCollidedObstacle", &P::OnPlayerCollidedObstacle).Event("NewLoopStarted", &P::NewLoopStarted);
    t.Operation("Damage", &P::Damage).Operation("IncreaseHealth", &P::IncreaseHealth);
    t.Operation("IncreaseHealthRegen", &P::IncreaseHealthRegen).Operation("IncreaseMaxSpeed", &P::IncreaseMaxSpeed);
    t.Operation("IncreaseLuck", &P::IncreaseLuck).Operation("DecreaseSpeed", &P::DecreaseSpeed);
    t.Operation("ResetPlayer", &P::ResetPlayer);
}
ENGINE_TYPE(Vortanix::PlayerSpeedDecrease, "Vortanix.PlayerSpeedDecrease") {
    t.Field("speedDecrease", &Vortanix::PlayerSpeedDecrease::speedDecrease);
}
