#pragma once
#include <array>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/pool/ipoolable.h"
#include "game/enemies/base/enemy_type.h"

namespace engine {
class SceneObject;
}
namespace engine::navigation {
class NavAgent;
}

namespace Vortanix {

class HealthController;
class IAIAgent;
class TargetAreaController;

/// The component every hostile unit carries. Ties the unit's health, its brain (an IAIAgent on the
/// same object) and the target slot the player's car hands out: steers the brain toward the slot every
/// frame and, at death, releases the slot, reports the kill, drops the rewards and removes the body
/// `destroyAfterDeathTime` seconds later.
///
/// Pooled units are reset when the pool hands them out again: alive, no slot until their next frame.
class Enemy : public engine::Component, public engine::pool::IPoolable {
public:
    /// Seconds between death and the brain's Destroy.
    float destroyAfterDeathTime = 2;
    /// The point that stands for the body; the unit's own object when empty.
    engine::Ref<engine::SceneObject> root;
    EnemyType enemyType = EnemyType::Human;
    /// Turret target priority: higher is shot first.
    int priority = 0;
    /// Which mini-wave of the current wave spawned this unit (set by the wave spawner).
    int miniWaveIndex = 0;
    /// Coin count drawn from x inclusive to y exclusive.
    std::array<int, 2> moneyRewardRange{1, 3};
    float moneyValue = 1;
    float healthProbability = 0.5f;
    /// Health given by a dropped health pack, drawn from x to y inclusive.
    engine::Vec2 healthValueRange{10, 15};
    float magnetProbability = 0.5f;
    /// Multiplier on the coin count; the wave spawner sets it from the unit's setup record.
    float enemyMoneyFactor = 1;

    /// Whether the death has been handled (once per life).
    bool IsDead() const { return _isDead; }
    HealthController* Health() const { return _healthController; }
    IAIAgent* AIAgent() const { return _aiAgent; }
    engine::navigation::NavAgent* NavigationAgent() const { return _navAgent; }
    /// The slot held in the target area of `enemyType`; -1 while none is held.
    int TargetAimIndex() const { return _slotHeld ? _targetAimIndex : -1; }
    /// `root`, or the unit's own object.
    engine::SceneObject& Root() const;
    /// The layer restored when dummy movement ends.
    int OriginalLayer() const { return _originalLayer; }

    /// Puts the object of every active solid collider below the unit that belongs to the unit's own
    /// rigid body on `layer` (a layer index). Trigger volumes keep their own layers.
    void SetLayer(int layer);
    /// Back to the layer recorded at creation.
    void FixLayer();
    /// Scripted entry (true: on the "Outsider" layer) or normal AI (false: original layer); forwarded
    /// to the brain first.
    void MoveDummy(bool dummy);
    /// Handles the unit's death; further calls do nothing until the unit is reused.
    void OnDeath();

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDestroyed() override;
    void OnSpawned() override;
    void OnDespawned() override;

private:
    void FindParts();
    void TakeSlot();
    void ReleaseSlot();
    void RecordOriginalLayer();
    void DropRewards();
    engine::Routine RemoveAfterDeath();

    HealthController* _healthController = nullptr;
    IAIAgent* _aiAgent = nullptr;
    engine::navigation::NavAgent* _navAgent = nullptr;
    engine::Ref<TargetAreaController> _areaController;
    int _targetAimIndex = -1;
    bool _slotHeld = false;
    bool _isDead = false;
    int _originalLayer = 0;
    /// Set once the layer is recorded (layer 0, "Default", is a real layer, not "unknown").
    bool _originalLayerRecorded = false;
    bool _partsFound = false;
    bool _firstFrameRan = false;
    engine::Connection _killed;
};

}  // namespace Vortanix
