/*
 * A unit's life runs through engine and pool hooks: its parts are found at creation, a target slot
 * is requested on the first frame, and on later frames the position for that slot goes to the
 * brain. Death arrives from the health component's kill event, and one handler stops the brain,
 * frees the slot, tells the wave spawner and the report, and drops rewards. The held-slot and dead
 * flags let these hooks overlap without repeating work. A pooled unit does not get its first frame
 * again, so OnSpawned restarts it.
 */
#include "game/enemies/base/enemy.h"

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/enemies/base/iai_agent.h"
#include "game/enemies/base/enemy_report.h"
#include "game/enemies/base/icollectable_spawner.h"
#include "game/enemies/base/iwave_spawner.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/target_area_controller.h"

namespace Vortanix {

namespace {
int OutsiderLayer() {
    static bool warned = false;
    int layer = engine::Layers::NameToLayer("Outsider");
    if (layer < 0 && !warned) {
        warned = true;
        engine::Log::Warning("The project has no layer \"Outsider\"; units walking in stay on their own layer");
    }
    return layer;
}
}  // namespace

engine::SceneObject& Enemy::Root() const { return root ? *root.Get() : Owner(); }

void Enemy::OnCreated() {
    // Asking for the service here creates it with the first unit, so the run report has its
    // `enemies` member even if nothing is killed.
    GetWorld().Service<EnemyReport>();
    FindParts();
    RecordOriginalLayer();
}

// The spawner drives a unit in the frame it is made (MoveDummy, FactorData), before its first frame,
// so everything those calls reach is found here, once.
void Enemy::FindParts() {
    // MoveDummy and OnCreated both come here; the guard keeps the search and the kill connection
    // to one pass, whichever runs first.
    if (_partsFound) return;
    _partsFound = true;
    _navAgent = GetComponent<engine::navigation::NavAgent>();
    _healthController = GetComponent<HealthController>();
    _aiAgent = GetComponent<IAIAgent>();
    if (!_healthController)
        engine::Log::Error("Enemy '" + Owner().Name() + "' has no HealthController; it cannot die");
    else
        _killed = _healthController->OnKilled.Connect([this] { OnDeath(); });
    if (!_aiAgent) engine::Log::Error("Enemy '" + Owner().Name() + "' has no brain (IAIAgent); it stands still");
}

// SetLayer and MoveDummy call this before they change anything. Without the guard a second call
// could record "Outsider" as the layer to restore.
void Enemy::RecordOriginalLayer() {
    if (_originalLayerRecorded) return;
    _originalLayer = Owner().Layer();
    _originalLayerRecorded = true;
}

void Enemy::OnFirstFrame() {
    _firstFrameRan = true;
    TakeSlot();
}

void Enemy::TakeSlot() {
    if (_slotHeld || _isDead) return;
    PlayerController* player = PlayerController::Instance();
    _areaController = player ? player->targetAreaController : engine::Ref<TargetAreaController>();
    if (!_areaController) return;
    _targetAimIndex = _areaController->RequestSlot(static_cast<int>(enemyType));
    // A negative index means no slot was granted, so there is nothing to give back later.
    _slotHeld = _targetAimIndex >= 0;
}

void Enemy::ReleaseSlot() {
    if (!_slotHeld) return;
    // Cleared before the call, so death, despawn and destruction can each come here and the slot
    // is returned once.
    _slotHeld = false;
    if (_areaController) _areaController->ReleaseSlot(static_cast<int>(enemyType), _targetAimIndex);
}

void Enemy::OnFrame() {
    if (!_aiAgent || !_areaController) return;
    _aiAgent->SetTarget(_areaController->GetTargetPosition(static_cast<int>(enemyType), _targetAimIndex));
}

void Enemy::SetLayer(int layer) {
    RecordOriginalLayer();
    auto* body = GetComponent<engine::physics::Rigidbody>();
    // Trigger volumes keep their own layers: the layer says what the unit's body passes through, and a
    // car's detection sphere on the unit's layer would test against the ground and every unit around.
    for (auto* collider : Owner().GetComponentsInChildren<engine::physics::Collider>()) {
        // A child with a rigid body of its own is left alone, and so is a collider that is
        // inactive at this moment. FixLayer uses the same loop, so the solid colliders it reaches
        // end on the layer recorded for the unit's own object, whatever layer they had before.
        if (!collider->IsActiveAndEnabled() || collider->isTrigger || collider->AttachedRigidbody() != body) continue;
        collider->Owner().SetLayer(layer);
    }
}

void Enemy::FixLayer() { SetLayer(_originalLayer); }

void Enemy::MoveDummy(bool dummy) {
    FindParts();
    RecordOriginalLayer();
    if (_aiAgent) _aiAgent->MoveDummy(dummy);
    if (!dummy) {
        FixLayer();
    } else if (int outsider = OutsiderLayer(); outsider >= 0) {
        SetLayer(outsider);
    }
}

// The order matters to listeners: `EnemyDied` still sees IsDead() false, while `Died` handlers and
// `RemoveEnemy` see it true. The count goes up before `Died` is raised, so a handler that reads
// the report finds this death included.
void Enemy::OnDeath() {
    if (_isDead) return;
    if (_aiAgent) _aiAgent->OnTargetDeath();
    ReleaseSlot();
    if (Owner().ActiveInHierarchy()) StartRoutine(RemoveAfterDeath());
    if (IWaveSpawner* spawner = IWaveSpawner::Current()) spawner->EnemyDied(*this);
    _isDead = true;
    GetWorld().Service<EnemyReport>().CountDeath();
    GetWorld().Service<EnemyReport>().Died.Raise(*this);
    DropRewards();
    // Looked up afresh, so a spawner that was unregistered during the calls in between is not
    // used.
    if (IWaveSpawner* spawner = IWaveSpawner::Current()) spawner->RemoveEnemy(*this);
}

engine::Routine Enemy::RemoveAfterDeath() {
    co_await engine::WaitSeconds{destroyAfterDeathTime};
    if (_aiAgent) _aiAgent->Destroy();
}

void Enemy::DropRewards() {
    ICollectableSpawner* spawner = ICollectableSpawner::Current();
    if (!spawner) return;
    const float luckFactor = PlayerController::Luck() + 1;
    const engine::Vec3 position = GetTransform().Position();
    int coins = engine::Random::Range(moneyRewardRange[0], moneyRewardRange[1]);
    // Luck 0 gives a factor of 1. A tie rounds to the even number: 2 coins at a money factor of
    // 1.25 make 2.5, which becomes 2, and 1 coin at 0.5 makes 0.5, which becomes 0 and drops
    // nothing.
    int count = engine::RoundHalfToEven(static_cast<double>(coins) * enemyMoneyFactor * luckFactor);
    if (count > 0) spawner->SpawnMoney(position, count, moneyValue);
    // Health and magnet are separate draws, so one death can drop both. Luck scales the chance:
    // 0.5 becomes 0.75 at luck 0.5.
    if (engine::Random::Value() < healthProbability * luckFactor)
        spawner->SpawnHealth(position, engine::Random::Range(healthValueRange.x, healthValueRange.y));
    if (engine::Random::Value() < magnetProbability * luckFactor) spawner->SpawnMagnet(position);
}

void Enemy::OnSpawned() {
    // A reused unit starts a new life: alive, and it takes a slot again. A first life takes it on its
    // first frame; a later one here, since that hook runs only once.
    _isDead = false;
    if (_firstFrameRan) TakeSlot();
}

// A unit can return to the pool alive, as when OutOfPlayRemover takes it away, and then its slot
// is freed here and not by OnDeath.
void Enemy::OnDespawned() { ReleaseSlot(); }

void Enemy::OnDestroyed() {
    ReleaseSlot();
    // The handler captures `this`, so it must not outlive the unit.
    _killed.Disconnect();
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::Enemy, "Vortanix.Enemy") {
    using C = Vortanix::Enemy;
    t.Field("destroyAfterDeathTime", &C::destroyAfterDeathTime).Field("root", &C::root);
    t.Field("enemyType", &C::enemyType).Field("priority", &C::priority).Field("miniWaveIndex", &C::miniWaveIndex);
    t.Field("moneyRewardRange", &C::moneyRewardRange).Field("moneyValue", &C::moneyValue);
    t.Field("healthProbability", &C::healthProbability).Field("healthValueRange", &C::healthValueRange);
    t.Field("magnetProbability", &C::magnetProbability).Field("enemyMoneyFactor", &C::enemyMoneyFactor);
    t.Operation("MoveDummy", &C::MoveDummy).Operation("FixLayer", &C::FixLayer).Operation("OnDeath", &C::OnDeath);
}
