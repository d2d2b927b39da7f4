// Pick-ups in an arena: 300 coins on the floor while the car drives round, and the same 300 coins
// pulled into the car by two magnets. The pick-ups' share of a frame is each frame less the same world
// without pick-ups (BM_PickUpsOnTheFloor / BM_PickUpsPulledByMagnets - BM_CarOnly); all include
// physics and contacts. A pulled wave lasts until the last coin has arrived; then the coins are put
// back on the floor (outside the timing) and the magnets pull again.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/pool/object_pool.h"
#include "game/economy/collectables/collector.h"
#include "game/economy/collectables/magnet_collectable.h"
#include "game/economy/collectables/money_collectable.h"
#include "game/vehicle/player_controller.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kCoins = 300;
constexpr float kHalfArena = 22;
constexpr int kCollectableLayer = 14;
const TemplateRef kCoin{"bench/coin"};
const TemplateRef kMagnet{"bench/magnet"};

/// Drives its kinematic body round a wide circle just outside the coin field, as the player does, so
/// the coins on the floor stay there until magnets pull them.
struct Driver : Component {
    float phase = 0;
    void OnPhysicsStep() override {
        phase += 0.4f * 0.02f;
        GetComponent<physics::Rigidbody>()->MovePosition(Vec3(std::cos(phase) * 34, 0, std::sin(phase) * 34));
    }
};

class Arena {
public:
    explicit Arena(bool withPickUps) {
        Log::SetConsoleVerbose(false);
        Random::SetSeed(5);
        Layers::Reset();
        Layers::SetName(kCollectableLayer, "Collectable");
        world.Service<pool::ObjectPool>().SetFactory([](World& w, const TemplateRef& t, Vec3 p, Quat r,
                                                        Transform* parent) { return MakePickUp(w, t, p, r, parent); });
        MakeCar();
        for (int i = 0; i < 3; ++i) world.Frame(kFrame);
        if (withPickUps) Scatter();
    }

    /// Coins back on the floor across the arena, and two fresh magnets.
    void Scatter() {
        auto& pool = world.Service<pool::ObjectPool>();
        coins.clear();
        for (int i = 0; i < kCoins; ++i) {
            const Vec3 p(Random::Range(-kHalfArena, kHalfArena), 0.2f, Random::Range(-kHalfArena, kHalfArena));
            coins.emplace_back(pool.Spawn(kCoin, p, Quat(1, 0, 0, 0))->GetComponent<Vortanix::MoneyCollectable>());
        }
        magnets.clear();
        for (float x : {-kHalfArena, kHalfArena})
            magnets.emplace_back(
                pool.Spawn(kMagnet, Vec3(x, 0.2f, 0), Quat(1, 0, 0, 0))->GetComponent<Vortanix::MagnetCollectable>());
        world.Frame(kFrame);  // colliders in the physics world before anything sweeps
    }
    void Pull() {
        for (auto& m : magnets)
            if (m) m->Collect();
    }
    int CoinsLeft() const {
        int n = 0;
        for (const auto& c : coins) n += c && c->Owner().ActiveInHierarchy();
        return n;
    }

    World world;
    std::vector<Ref<Vortanix::MoneyCollectable>> coins;
    std::vector<Ref<Vortanix::MagnetCollectable>> magnets;

private:
    void MakeCar() {
        World::CreationBatch batch(world);
        SceneObject& car = world.CreateObject("car");
        car.SetTag("Player");
        auto* body = car.AddComponent<physics::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        car.AddComponent<physics::BoxCollider>()->size = Vec3(1.7f, 0.7f, 3.2f);
        car.AddComponent<Driver>();
        SceneObject& volume = world.CreateObject("collector", &car.GetTransform());
        auto* sphere = volume.AddComponent<physics::SphereCollider>();
        sphere->radius = 2.4f;
        sphere->isTrigger = true;
        volume.AddComponent<Vortanix::Collector>();
        car.AddComponent<Vortanix::PlayerController>();
    }

    static SceneObject* MakePickUp(World& w, const TemplateRef& t, Vec3 p, Quat r, Transform* parent) {
        World::CreationBatch batch(w);
        SceneObject& o = w.CreateObject(t.path, parent);
        o.GetTransform().SetPositionAndRotation(p, r);
        o.SetTag("Collectable");
        o.SetLayer(kCollectableLayer);
        auto* sphere = o.AddComponent<physics::SphereCollider>();
        sphere->center = Vec3(0, 0.7f, 0);
        sphere->radius = 0.7f;
        sphere->isTrigger = true;
        Vortanix::Collectable* c = nullptr;
        if (t == kCoin) {
            c = o.AddComponent<Vortanix::MoneyCollectable>();
        } else {
            auto* m = o.AddComponent<Vortanix::MagnetCollectable>();
            m->collectMoney = m->collectHealth = true;
            m->followTime = 2.5f;
            c = m;
        }
        // The shipped pick-ups' values.
        c->flowToPlayerSpeed = 26;
        c->burstMovement = Vec3(0, 3, 0);
        c->followDelay = 0.18f;
        c->scaleDownDistance = 12;
        return &o;
    }
};

void BM_CarOnly(benchmark::State& state) {
    Arena arena(false);
    for (auto _ : state) arena.world.Frame(kFrame);
}
BENCHMARK(BM_CarOnly)->Unit(benchmark::kMillisecond);

void BM_PickUpsOnTheFloor(benchmark::State& state) {
    Arena arena(true);
    for (auto _ : state) arena.world.Frame(kFrame);
    state.counters["left"] = arena.CoinsLeft();
}
BENCHMARK(BM_PickUpsOnTheFloor)->Unit(benchmark::kMillisecond);

void BM_PickUpsPulledByMagnets(benchmark::State& state) {
    Arena arena(true);
    arena.Pull();
    int waves = 0;
    for (auto _ : state) {
        arena.world.Frame(kFrame);
        if (arena.CoinsLeft() == 0) {
            state.PauseTiming();
            for (int i = 0; i < 200 && !arena.world.FindAll<Vortanix::MagnetCollectable>().empty(); ++i)
                arena.world.Frame(kFrame);  // let the magnets go back too
            arena.Scatter();
            arena.Pull();
            ++waves;
            state.ResumeTiming();
        }
    }
    state.counters["waves"] = waves;
}
BENCHMARK(BM_PickUpsPulledByMagnets)->Unit(benchmark::kMillisecond);

}  // namespace
