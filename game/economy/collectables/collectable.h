#pragma once
#include "engine/core/asset_refs.h"
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/pool/ipoolable.h"

namespace Vortanix {

class PlayerController;

/// Base of the pick-ups (coins, health packs, magnets), handed out and taken back by the object pool.
/// Touched by the car it leaps by `burstMovement`, then flies into the car, shrinking as it nears it,
/// and finishes there; the kinds hang their effect on `OnDestroyed`, so it happens only on arrival.
/// Untouched, it settles toward the floor.
class Collectable : public engine::Component, public engine::pool::IPoolable {
public:
    /// Units per second of the flight into the car and of the settling toward the floor.
    float flowToPlayerSpeed = 1;
    engine::Vec3 burstMovement{0, 10, 0};
    /// Seconds the leap lasts; the flight starts after it.
    float followDelay = 0.2f;
    bool isCollected = false;
    /// Divisor of the squared distance to the car that drives the shrinking.
    float scaleDownDistance = 40;
    /// Effect taken from the pool where the pick-up reaches the car (a coin's sparkle); none when empty.
    engine::TemplateRef arrivalEffect;
    /// Raised once when the pick-up finishes (reaches the car). Note: this callback list hides the
    /// component hook of the same name, which pick-ups do not use.
    engine::Event<> OnDestroyed;

    /// Starts the collection: the leap, then the flight. Ignored once collected.
    virtual void Collect();
    /// Tweens from here to here + `movement` over `duration` seconds, easing out.
    void AddRandomMovement(engine::Vec3 movement, float duration);
    /// Finishes the pick-up once per life: raises OnDestroyed, then goes back to the pool (or is
    /// destroyed when the pool did not make it).
    void Destroy();
    bool IsPooled() const { return _isPooled; }
    float CollectedTime() const { return _collectedTime; }
    engine::Vec3 OriginalScale() const { return _originalScale; }

    void OnCreated() override;
    void OnPhysicsStep() override;
    void OnSpawned() final { OnSpawn(); }
    void OnDespawned() final { OnDespawn(); }

protected:
    virtual void OnSpawn();
    virtual void OnDespawn();
    /// The player's car, looked up again when it has gone.
    PlayerController* Player();
    /// Switches the pick-up's colliders on or off (a collected coin needs no more contacts).
    void SetCollidersEnabled(bool enabled);

private:
    void Settle(float step);
    void FlyToPlayer(float step);
    void PlayArrivalEffect(engine::Vec3 at);

    engine::Vec3 _originalScale{1};
    bool _isPooled = false;
    bool _finished = false;
    float _collectedTime = 0;
    engine::Ref<PlayerController> _playerController;
};

}  // namespace Vortanix
