#pragma once
#include "engine/core/asset_refs.h"
#include "engine/core/math.h"
#include "game/core/singleton.h"
#include "game/enemies/base/icollectable_spawner.h"

namespace Vortanix {

class Collectable;

/// Drops pick-ups from the object pool where enemies die: coins, health packs and magnets, each hopping
/// up and sideways out of the body. The enemies reach it through ICollectableSpawner.
class CollectableSpawner : public Helpers::Singleton<CollectableSpawner>, public ICollectableSpawner {
public:
    engine::TemplateRef moneyTemplate;
    engine::TemplateRef healthTemplate;
    engine::TemplateRef magnetTemplate;
    /// Sideways reach and height of the hop, units.
    float spawnRandomMovement = 5;

    /// `numberOfMoney` coins at `position`, each worth `moneyValue`.
    void SpawnMoney(engine::Vec3 position, int numberOfMoney, float moneyValue) override;
    /// One health pack restoring `value`.
    void SpawnHealth(engine::Vec3 position, float value) override;
    void SpawnMagnet(engine::Vec3 position) override;
    /// Debug scatter within `radius` of the origin: 50 coins of 10, 10 health packs of 10, 2 magnets.
    void TestCollectables(float radius);

    void OnCreated() override;
    void OnDestroyed() override;

private:
    /// A pick-up of type T from the pool at `position`; null (after an error line, once per template)
    /// when the template makes none.
    template <class T>
    T* Take(const engine::TemplateRef& templ, engine::Vec3 position);
    void Hop(Collectable& collectable);

    bool _reportedBadTemplate = false;
};

}  // namespace Vortanix
