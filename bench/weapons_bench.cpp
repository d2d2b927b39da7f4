// A fight's weapons: 500 bullets in flight (half of them homing) through 300 people, with 4 turrets
// scanning and firing. The weapons' share of a frame is the full frame less the same crowd without
// bullets and turrets (BM_WeaponsFrame - BM_CrowdOnlyFrame); both include physics and contacts.
// Each frame benchmark also reports the mean and 95th percentile of its frames (meanMs, p95Ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/pool/object_pool.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/base/iai_agent.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "game/weapons/guns/bullet_controller.h"
#include "game/weapons/guns/gun_controller.h"
#include "game/weapons/guns/turret_controller.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kPeople = 300;
constexpr int kBullets = 500;
constexpr float kHalfArena = 20;
const TemplateRef kBullet{"bench/bullet"};

constexpr int kEnemyLayer = 11;
constexpr int kBulletLayer = 13;
constexpr int kRangeLayer = 17;

/// Walks its kinematic body round a small circle, like a person chasing a slot.
struct Walker : Component {
    Vec3 centre{0};
    float phase = 0;
    void OnPhysicsStep() override {
        phase += 1.2f * 0.02f;
        GetComponent<physics::Rigidbody>()->MovePosition(centre + Vec3(std::cos(phase) * 2, 0.9f, std::sin(phase) * 2));
    }
};

struct StandStill : Component, Vortanix::IAIAgent {
    void SetTarget(Vec3) override {}
    void ClearTarget() override {}
    void OnTargetDeath() override {}
    void Destroy() override {}
    void MoveDummy(bool) override {}
};

Vec3 RandomPoint(float height) {
    return Vec3(Random::Range(-kHalfArena, kHalfArena), height, Random::Range(-kHalfArena, kHalfArena));
}

/// Keeps kBullets bullets in flight: a bullet that hits or runs out of life is replaced the next frame.
struct Fountain : Component {
    std::vector<Ref<GunModule::BulletController>> bullets;
    std::vector<Vortanix::HealthController*> people;
    void OnFrame() override {
        auto& pool = GetWorld().Service<pool::ObjectPool>();
        for (std::size_t i = 0; i < bullets.size(); ++i) {
            GunModule::BulletController* b = bullets[i].Get();
            if (b && b->Owner().ActiveSelf() && !b->Spent()) continue;
            const Vec3 from = RandomPoint(1);
            const float angle = Random::Range(0.f, 6.2831853f);
            SceneObject* o = pool.Spawn(kBullet, from, math::LookRotation(Vec3(std::sin(angle), 0, std::cos(angle))));
            auto* bullet = o->GetComponent<GunModule::BulletController>();
            Vortanix::BulletParameters p;
            p.lifeTimeDuration = 2;
            p.damage = 1;
            const bool homing = i % 2 == 0;
            p.isDirigible = homing;
            p.speed = homing ? 12 : 20;
            p.dirigbleDelay = 0.2f;
            p.rotationAnglePerFrame = 6;
            p.decreaseRotationAnglePerSeconds = 2;
            p.minRotationAngle = 1;
            bullet->Initialize();
            bullet->FireBullet(p, from, Vec3(0), homing ? people[i % people.size()] : nullptr, 0);
            bullet->interactableTags = {"Enemy"};
            bullets[i].Reset(bullet);
        }
    }
};

struct Fight {
    World world;
    Fight(bool turrets, bool bullets) {
        Log::SetConsoleVerbose(false);
        Random::SetSeed(7);
        Layers::Reset();
        Layers::SetName(kEnemyLayer, "Enemy");
        Layers::SetName(kBulletLayer, "Bullet");
        Layers::SetName(kRangeLayer, "TurretRange");
        // As the project's collision matrix has it.
        Layers::SetCollide(kBulletLayer, kBulletLayer, false);
        Layers::SetCollide(kBulletLayer, kRangeLayer, false);
        Layers::SetCollide(kRangeLayer, kRangeLayer, false);
        auto& pool = world.Service<pool::ObjectPool>();
        pool.SetFactory([](World& w, const TemplateRef&, Vec3 p, Quat r, Transform* parent) {
            World::CreationBatch batch(w);
            SceneObject& o = w.CreateObject("bullet", parent);
            o.SetLayer(kBulletLayer);
            o.GetTransform().SetPositionAndRotation(p, r);
            o.AddComponent<physics::Rigidbody>()->isKinematic = true;
            auto* s = o.AddComponent<physics::SphereCollider>();
            s->radius = 0.3f;
            s->isTrigger = true;
            o.AddComponent<GunModule::BulletController>();
            return &o;
        });
        SceneObject& floor = world.CreateObject("floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<physics::BoxCollider>()->size = {100, 1, 100};

        std::vector<Vortanix::HealthController*> people;
        for (int i = 0; i < kPeople; ++i) {
            World::CreationBatch batch(world);
            SceneObject& person = world.CreateObject("person");
            person.SetTag("Enemy");
            person.SetLayer(kEnemyLayer);
            person.GetTransform().SetPosition(RandomPoint(0.9f));
            auto* body = person.AddComponent<physics::Rigidbody>();
            body->isKinematic = true;
            auto* capsule = person.AddComponent<physics::CapsuleCollider>();
            capsule->radius = 0.35f;
            capsule->height = 1.8f;
            auto* health = person.AddComponent<Vortanix::HealthController>();
            health->health = 1e9f;  // the fight goes on for the whole run
            people.push_back(health);
            person.AddComponent<StandStill>();
            person.AddComponent<Vortanix::Enemy>()->priority = i % 3;
            person.AddComponent<Walker>()->centre = person.GetTransform().Position() - Vec3(0, 0.9f, 0);
        }
        if (turrets) {
            for (int i = 0; i < 4; ++i) {
                World::CreationBatch batch(world);
                SceneObject& mount = world.CreateObject("turret");
                mount.GetTransform().SetPosition(Vec3(i % 2 ? 8.f : -8.f, 1.5f, i / 2 ? 8.f : -8.f));
                mount.AddComponent<WeaponController>();
                auto* gun = mount.AddComponent<Vortanix::GunController>();
                gun->aimTags = {"Enemy"};
                gun->bulletTemplate = kBullet;
                gun->fireRate = 3;
                gun->bulletParameters.aimRange = 14;
                gun->bulletParameters.speed = 30;
                gun->bulletParameters.lifeTimeDuration = 0.75f;
                auto* turret = mount.AddComponent<Vortanix::TurretController>();
                turret->dynamicYRotation = true;
                turret->rotationSpeed = 14;
                turret->useOffset = true;
                turret->offsetSpeedLimits = Vec2(3, 14);
                turret->offsets = Vec2(0.3f, 1.4f);
            }
        }
        if (bullets) {
            auto* fountain = world.CreateObject("fountain").AddComponent<Fountain>();
            fountain->people = people;
            fountain->bullets.resize(kBullets);
        }
        for (int i = 0; i < 120; ++i) world.Frame(kFrame);  // fill the sky, open the pairs
    }
};

void Run(benchmark::State& state, bool turrets, bool bullets) {
    Fight fight(turrets, bullets);
    std::vector<double> frames;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        fight.world.Frame(kFrame);
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    state.counters["meanMs"] = std::accumulate(frames.begin(), frames.end(), 0.0) / static_cast<double>(frames.size());
    state.counters["p95Ms"] = sorted[static_cast<std::size_t>(0.95 * static_cast<double>(sorted.size() - 1))];
    state.counters["pairs"] = static_cast<double>(physics::PhysicsWorld::Of(fight.world).ContactPairCount());
    state.counters["components"] = static_cast<double>(fight.world.LiveComponentCount());
}

void BM_WeaponsFrame(benchmark::State& state) { Run(state, true, true); }
void BM_CrowdOnlyFrame(benchmark::State& state) { Run(state, false, false); }
/// The two halves of the share, each over the same crowd.
void BM_TurretsOnlyFrame(benchmark::State& state) { Run(state, true, false); }
void BM_BulletsOnlyFrame(benchmark::State& state) { Run(state, false, true); }
/// The weapons' own work of one frame, without the engine around it: one flight step of every bullet
/// in the sky, one clock step of every gun and one frame of every turret (ranking its ~100 targets,
/// aiming, handing them over). Bodies only record their moves here; nothing is simulated.
void BM_WeaponsOwnWork(benchmark::State& state) {
    Fight fight(true, true);
    auto bullets = fight.world.FindAll<GunModule::BulletController>();
    auto guns = fight.world.FindAll<Vortanix::GunController>();
    auto turrets = fight.world.FindAll<Vortanix::TurretController>();
    for (auto _ : state) {
        for (auto* b : bullets) b->OnPhysicsStep();
        for (auto* g : guns) g->OnPhysicsStep();
        for (auto* t : turrets) t->OnFrame();
    }
    state.counters["bullets"] = static_cast<double>(bullets.size());
    state.counters["targetsPerTurret"] = turrets.empty() ? 0. : turrets[0]->NumberOfTargets();
}

BENCHMARK(BM_WeaponsFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeaponsOwnWork)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrowdOnlyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TurretsOnlyFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletsOnlyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
