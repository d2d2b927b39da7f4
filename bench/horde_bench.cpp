// One whole game frame with N people chasing the player's car: the physics step, the crowd, the
// animators and every game component (null renderer: nothing is drawn). The arena is the navigation
// benchmark's (a 60 x 60 floor walled in, ten crates), here built of physics colliders; the car drives
// a circle of radius 10 at 8 units per second and the people are the shipped templates (walkers,
// runners and brutes in turn), taken from the object pool. 60 frames of warm-up, then 600 measured.
//
// Counters: mean and p95 of the whole frame (ms), and the share of it spent in the physics step and in
// the crowd (bracketed around their phase listeners), and the full paths the agents plan per frame.
// The *NoAnimators variant freezes every animator: the difference to the full frame is the animation
// cost (per person: divide by N).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/pool/object_pool.h"
#include "engine/render/camera.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/health/health_controller.h"
#include "game/enemies/people/human_ai.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/target_area_controller.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::Vec3;

/// Drives its kinematic body round a circle every physics step.
class CircleDriver : public engine::Component {
public:
    float radius = 10, speed = 8;
    void OnPhysicsStep() override {
        auto& time = GetWorld().GetTime();
        const float angle = time.FixedTime() * speed / radius;
        const Vec3 at{radius * std::cos(angle), 0, radius * std::sin(angle)};
        const Vec3 forward{-std::sin(angle), 0, std::cos(angle)};
        auto* body = GetComponent<engine::physics::Rigidbody>();
        body->MovePosition(at);
        body->MoveRotation(engine::math::LookRotation(forward));
    }
};

void StaticBox(engine::World& world, Vec3 centre, Vec3 size) {
    auto& o = world.CreateObject("Box");
    o.SetStatic(true);
    o.GetTransform().SetPosition(centre);
    o.AddComponent<engine::physics::BoxCollider>()->size = size;
}

void BuildArena(engine::World& world) {
    StaticBox(world, {0, -0.5f, 0}, {60, 1, 60});
    StaticBox(world, {0, 1.5f, 30.5f}, {62, 3, 1});
    StaticBox(world, {0, 1.5f, -30.5f}, {62, 3, 1});
    StaticBox(world, {30.5f, 1.5f, 0}, {1, 3, 62});
    StaticBox(world, {-30.5f, 1.5f, 0}, {1, 3, 62});
    const Vec3 crates[10] = {{-18, 0, -18}, {-6, 0, -20}, {8, 0, -16}, {20, 0, -8}, {-20, 0, 2},
                             {-4, 0, 6},    {12, 0, 4},   {22, 0, 18}, {-14, 0, 18}, {2, 0, 20}};
    for (const Vec3& c : crates) StaticBox(world, c + Vec3(0, 1.5f, 0), {4, 3, 4});
}

void BuildCar(engine::World& world) {
    engine::World::CreationBatch batch(world);
    auto& car = world.CreateObject("Car");
    car.GetTransform().SetPosition({10, 0, 0});
    auto* body = car.AddComponent<engine::physics::Rigidbody>();
    body->isKinematic = true;
    body->mass = 1000;
    auto* box = car.AddComponent<engine::physics::BoxCollider>();
    box->size = {1.7f, 0.7f, 3.2f};
    box->center = {0, 0.8f, 0};
    car.AddComponent<Vortanix::HealthController>()->health = 1e9f;  // struck all run long, never dies
    car.AddComponent<CircleDriver>();
    auto& areaObject = world.CreateObject("TargetArea", &car.GetTransform());
    auto* area = areaObject.AddComponent<Vortanix::TargetAreaController>();
    area->targetAreas.resize(2);  // the player car's human area
    area->targetAreas[1].dimensions = {2.5f, 3.0f};
    area->targetAreas[1].slotCount = 12;
    area->targetAreas[1].gapPerOccupy = 0.6f;
    car.AddComponent<Vortanix::PlayerController>();
}

/// Phase timers around the physics step and the crowd update.
struct PhaseClock {
    Clock::time_point start;
    double physics = 0, crowd = 0;
};

struct Horde {
    engine::World world;
    PhaseClock clock;
    std::vector<engine::Connection> marks;

    explicit Horde(int people, bool animators) {
        engine::Log::SetConsoleEnabled(false);
        engine::Paths::SetAssetsFolder(VX_BENCH_ASSETS);
        engine::Random::SetSeed(7);
        world.Service<engine::AssetDatabase>();  // the project's layers and collision matrix
        // Brackets: the physics world and the navigation mesh connect their phase listeners when made,
        // so a start mark before and an end mark after time exactly their work.
        marks.push_back(world.PhysicsSimulationPhase.Connect([this] { clock.start = Clock::now(); }));
        world.Service<engine::physics::PhysicsWorld>();
        marks.push_back(world.PhysicsSimulationPhase.Connect([this] { clock.physics += Since(clock.start); }));
        marks.push_back(world.TweenPhase.Connect([this] { clock.start = Clock::now(); }));
        world.Service<engine::navigation::NavMesh>();
        marks.push_back(world.TweenPhase.Connect([this] { clock.crowd += Since(clock.start); }));

        world.CreateScene("horde");
        BuildArena(world);
        BuildCar(world);
        auto& camera = world.CreateObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.GetTransform().SetPositionAndRotation({0, 40, -30}, engine::math::FromEuler({52, 0, 0}));
        camera.AddComponent<engine::render::Camera>();
        world.Frame(1.0 / 60);
        const char* kinds[3] = {"templates/people/walker.json", "templates/people/runner.json",
                                "templates/people/brute.json"};
        auto& pool = world.Service<engine::pool::ObjectPool>();
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(people))));
        const float step = 52.f / static_cast<float>(side);
        for (int i = 0; i < people; ++i) {
            const Vec3 at{-26 + step * (0.5f + static_cast<float>(i % side)), 0,
                          -26 + step * (0.5f + static_cast<float>(i / side))};
            engine::SceneObject* o = pool.Spawn({kinds[i % 3]}, at, engine::Quat(1, 0, 0, 0));
            if (o && !animators) o->GetComponent<engine::animation::Animator>()->SetEnabled(false);
        }
    }
    static double Since(Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    }
};

/// Full paths planned so far by every agent.
long long Plans(engine::World& world) {
    long long plans = 0;
    for (auto* agent : world.FindAll<engine::navigation::NavAgent>()) plans += agent->PlanCount();
    return plans;
}

void RunHorde(benchmark::State& state, bool animators) {
    const int n = static_cast<int>(state.range(0));
    Horde horde(n, animators);
    for (int i = 0; i < 60; ++i) horde.world.Frame(1.0 / 60);
    horde.clock = {};
    const long long plansBefore = Plans(horde.world);
    std::vector<double> frames;
    frames.reserve(600);
    for (auto _ : state) {
        const auto t0 = Clock::now();
        horde.world.Frame(1.0 / 60);
        frames.push_back(Horde::Since(t0));
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const double mean = std::accumulate(frames.begin(), frames.end(), 0.0) / static_cast<double>(frames.size());
    state.counters["meanMs"] = mean;
    state.counters["p95Ms"] = sorted[static_cast<std::size_t>(0.95 * static_cast<double>(sorted.size() - 1))];
    state.counters["physicsMs"] = horde.clock.physics / static_cast<double>(frames.size());
    state.counters["crowdMs"] = horde.clock.crowd / static_cast<double>(frames.size());
    state.counters["plansPerFrame"] =
        static_cast<double>(Plans(horde.world) - plansBefore) / static_cast<double>(frames.size());
    int alive = 0, striking = 0;
    for (auto* ai : horde.world.FindAll<Vortanix::HumanAI>()) {
        alive += ai->IsDead() ? 0 : 1;
        striking += ai->IsStriking() ? 1 : 0;
    }
    state.counters["alive"] = alive;
    state.counters["striking"] = striking;
}

void BM_HordeFrame(benchmark::State& state) { RunHorde(state, true); }
void BM_HordeFrameNoAnimators(benchmark::State& state) { RunHorde(state, false); }

BENCHMARK(BM_HordeFrame)->Arg(100)->Arg(300)->Arg(500)->Arg(1000)->Arg(1500)->Arg(1750)->Arg(2000)->Arg(4000)
    ->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HordeFrameNoAnimators)->Arg(300)->Arg(1000)->Arg(4000)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
