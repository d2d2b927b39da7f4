#include "game/economy/collectables/collectable_spawner.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/pool/object_pool.h"
#include "game/economy/collectables/life_collectable.h"
#include "game/economy/collectables/magnet_collectable.h"
#include "game/economy/collectables/money_collectable.h"
#include "game/economy/economy_report.h"

namespace Vortanix {
namespace {
constexpr float kHopSeconds = 0.5f;
}

void CollectableSpawner::OnCreated() {
    if (!RegisterInstance()) return;
    ICollectableSpawner::Register(this);
    EconomyReport::Of(GetWorld());
}

void CollectableSpawner::OnDestroyed() {
    if (ICollectableSpawner::Current() == this) ICollectableSpawner::Register(nullptr);
}

template <class T>
T* CollectableSpawner::Take(const engine::TemplateRef& templ, engine::Vec3 position) {
    if (templ.Empty()) return nullptr;
    auto& pool = GetWorld().Service<engine::pool::ObjectPool>();
    engine::SceneObject* object = pool.Spawn(templ, position, engine::Quat(1, 0, 0, 0));
    if (!object) return nullptr;
    T* collectable = object->GetComponent<T>();
    if (!collectable) {
        if (!_reportedBadTemplate)
            engine::Log::Error(templ.path + ": /: the pick-up template has no " +
                               engine::TypeRegistry::Find<T>()->name);
        _reportedBadTemplate = true;
        pool.Despawn(*object);
    }
    return collectable;
}

void CollectableSpawner::Hop(Collectable& collectable) {
    // x is drawn before z.
    const float x = engine::Random::Range(-spawnRandomMovement, spawnRandomMovement);
    const float z = engine::Random::Range(-spawnRandomMovement, spawnRandomMovement);
    collectable.AddRandomMovement(engine::Vec3(x, spawnRandomMovement, z), kHopSeconds);
}

void CollectableSpawner::SpawnMoney(engine::Vec3 position, int numberOfMoney, float moneyValue) {
    for (int i = 0; i < numberOfMoney; ++i) {
        auto* coin = Take<MoneyCollectable>(moneyTemplate, position);
        if (!coin) return;
        coin->value = moneyValue;
        Hop(*coin);
    }
}

void CollectableSpawner::SpawnHealth(engine::Vec3 position, float value) {
    if (auto* pack = Take<LifeCollectable>(healthTemplate, position)) {
        pack->lifeValue = value;
        Hop(*pack);
    }
}

void CollectableSpawner::SpawnMagnet(engine::Vec3 position) {
    if (auto* magnet = Take<MagnetCollectable>(magnetTemplate, position)) Hop(*magnet);
}

void CollectableSpawner::TestCollectables(float radius) {
    auto point = [radius] {
        const float x = engine::Random::Range(-radius, radius);
        const float z = engine::Random::Range(-radius, radius);
        return engine::Vec3(x, 0, z);
    };
    for (int i = 0; i < 50; ++i) SpawnMoney(point(), 1, 10);
    for (int i = 0; i < 10; ++i) SpawnHealth(point(), 10);
    for (int i = 0; i < 2; ++i) SpawnMagnet(point());
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::CollectableSpawner, "Vortanix.CollectableSpawner") {
    using S = Vortanix::CollectableSpawner;
    t.Field("moneyTemplate", &S::moneyTemplate).Field("healthTemplate", &S::healthTemplate);
    t.Field("magnetTemplate", &S::magnetTemplate).Field("spawnRandomMovement", &S::spawnRandomMovement);
    t.Operation("TestCollectables", &S::TestCollectables);
}
