#include "game/economy/collectables/collectable.h"

#include <glm/geometric.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/pool/object_pool.h"
#include "engine/render/particle_system.h"
#include "engine/tween/shortcuts.h"
#include "game/economy/economy_report.h"
#include "game/vehicle/player_controller.h"

namespace Vortanix {
namespace {
/// Below this height a pick-up stops settling.
constexpr float kRestHeight = 0.5f;
/// Squared distance to the car at which a flying pick-up has arrived (0.1 units).
constexpr float kArrivalDistanceSquared = 0.01f;
/// Seconds an arrival effect is kept before it goes back to the pool (longer than its particles live).
constexpr float kArrivalEffectSeconds = 2.f;
}  // namespace

void Collectable::OnCreated() {
    EconomyReport::Of(GetWorld());
    _originalScale = GetTransform().LocalScale();
    _playerController.Reset(PlayerController::Request());
}

PlayerController* Collectable::Player() {
    if (!_playerController) _playerController.Reset(PlayerController::Instance());
    return _playerController.Get();
}

void Collectable::Collect() {
    if (isCollected) return;
    isCollected = true;
    _collectedTime = GetWorld().GetTime().GameTime();
    SetCollidersEnabled(false);
    engine::Transform& t = GetTransform();
    engine::tween::DoKill(t);
    engine::tween::DoMove(t, t.Position() + burstMovement, followDelay).SetEase(engine::tween::Ease::OutQuad);
}

void Collectable::AddRandomMovement(engine::Vec3 movement, float duration) {
    engine::Transform& t = GetTransform();
    engine::tween::DoMove(t, t.Position() + movement, duration).SetEase(engine::tween::Ease::OutQuad);
}

void Collectable::OnPhysicsStep() {
    const float step = GetWorld().GetTime().DeltaTime();
    if (isCollected && GetWorld().GetTime().GameTime() - _collectedTime > followDelay)
        FlyToPlayer(step);
    else
        Settle(step);
}

void Collectable::Settle(float step) {
    engine::Transform& t = GetTransform();
    engine::Vec3 p = t.Position();
    if (p.y <= kRestHeight) return;
    p.y = std::max(0.f, p.y - flowToPlayerSpeed * step);
    t.SetPosition(p);
}

void Collectable::FlyToPlayer(float step) {
    PlayerController* player = Player();
    if (!player) return;
    engine::Transform& t = GetTransform();
    const engine::Vec3 target = player->GetTransform().Position();
    const engine::Vec3 p = engine::math::MoveTowards(t.Position(), target, flowToPlayerSpeed * step);
    t.SetPosition(p);
    const engine::Vec3 d = target - p;
    const float distanceSquared = glm::dot(d, d);
    // The squared distance, not the distance: the pick-up stays full size until close, then shrinks fast.
    t.SetLocalScale(_originalScale * engine::math::Clamp01(distanceSquared / scaleDownDistance));
    if (distanceSquared < kArrivalDistanceSquared) {
        PlayArrivalEffect(p);
        Destroy();
    }
}

void Collectable::PlayArrivalEffect(engine::Vec3 at) {
    if (arrivalEffect.Empty()) return;
    auto& pool = GetWorld().Service<engine::pool::ObjectPool>();
    engine::SceneObject* fx = pool.Spawn(arrivalEffect, at, engine::Quat(1, 0, 0, 0));
    if (!fx) return;
    for (auto* system : fx->GetComponentsInChildren<engine::render::ParticleSystem>()) system->Play();
    pool.Despawn(*fx, kArrivalEffectSeconds);
}

void Collectable::Destroy() {
    if (_finished) return;
    _finished = true;
    OnDestroyed.Raise();
    engine::World& world = GetWorld();
    if (_isPooled)
        world.Service<engine::pool::ObjectPool>().Despawn(Owner());
    else
        world.Destroy(Owner());
}

void Collectable::OnSpawn() {
    _isPooled = true;
    _finished = false;
}

void Collectable::OnDespawn() {
    engine::Transform& t = GetTransform();
    engine::tween::DoKill(t);
    isCollected = false;
    _finished = false;
    t.SetLocalScale(_originalScale);
    SetCollidersEnabled(true);
}

void Collectable::SetCollidersEnabled(bool enabled) {
    for (auto* collider : Owner().GetComponentsInChildren<engine::physics::Collider>(true))
        collider->SetEnabled(enabled);
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::Collectable, "Vortanix.Collectable") {
    using C = Vortanix::Collectable;
    t.Field("flowToPlayerSpeed", &C::flowToPlayerSpeed).Field("burstMovement", &C::burstMovement);
    t.Field("followDelay", &C::followDelay).Field("isCollected", &C::isCollected);
    t.Field("scaleDownDistance", &C::scaleDownDistance).Field("arrivalEffect", &C::arrivalEffect);
    t.Event("OnDestroyed", &C::OnDestroyed);
    t.Operation("Collect", &C::Collect).Operation("Destroy", &C::Destroy);
}
