// The shipped player's car with all seven weapons on, among N people chasing it (the horde benchmark's
// workload: a walled 60 x 60 floor with crates, the shipped people from the pool), against the same
// frame with the car unarmed. The car is kinematic and weaves round a circle of radius 10 at 8 units
// per second; its rear wheels are made to slip for one second in every two (the rig's OnWheelSlip, as
// the kit raises it), so the fire trail lays fire and poison. People are given health they cannot lose
// in the run, so both variants keep the same crowd; they are struck, poisoned and blown up all the same.
// 60 frames of warm-up, then 600 measured. The weapons' share of a frame is the armed mean minus the
// unarmed mean at the same N. With repetitions, leastMs is the mean of each frame's least time over the
// repetitions so far (the figure to compare on a busy machine).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <utility>
#include <numeric>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/rope.h"
#include "engine/pool/object_pool.h"
#include "engine/render/camera.h"
#include "engine/scene/instantiate.h"
#include "engine/tween/tween_manager.h"
#include "game/core/global_action_manager.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/weapons/area/poison_area.h"

namespace {

using Clock = std::chrono::steady_clock;
using engine::Vec3;

/// Weaves its kinematic body round a circle every physics step, and slips the rear wheels half the time.
class WeavingDriver : public engine::Component {
public:
    float radius = 10, speed = 8;
    void OnPhysicsStep() override {
        const float t = GetWorld().GetTime().FixedTime();
        const float angle = t * speed / radius;
        const float weave = 1.5f * std::sin(t * 2.f);
        const Vec3 at{(radius + weave) * std::cos(angle), 0, (radius + weave) * std::sin(angle)};
        const Vec3 forward{-std::sin(angle), 0, std::cos(angle)};
        auto* body = GetComponent<engine::physics::Rigidbody>();
        body->MovePosition(at);
        body->MoveRotation(engine::math::LookRotation(forward));
        if (std::fmod(t, 2.f) < 1.f) {
            const Vec3 right{std::cos(angle), 0, std::sin(angle)};
            auto* rig = GetComponent<RCarController>();
            rig->OnWheelSlip.Raise(at - forward * 0.92f - right * 0.86f);
            rig->OnWheelSlip.Raise(at - forward * 0.92f + right * 0.86f);
        }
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

struct Arena {
    engine::World world;
    RCarController* rig = nullptr;

    /// `weapons`: a bit per weapon type switched on.
    Arena(int people, int weapons) {
        engine::Log::SetConsoleEnabled(false);
        engine::Paths::SetAssetsFolder(VX_BENCH_ASSETS);
        engine::Random::SetSeed(7);
        world.Service<engine::AssetDatabase>();
        world.Service<engine::physics::PhysicsWorld>();
        world.Service<engine::navigation::NavMesh>();
        world.CreateScene("arsenal");
        BuildArena(world);
        // The game's scenes hold one (bullets report their hits to it); without it every hit would
        // search the world for a manager that is not there.
        world.CreateObject("GlobalActionManager").AddComponent<GlobalActionManager>();
        engine::SceneObject* car =
            engine::Instantiate(world, {"templates/player_car.json"}, {10, 0.05f, 0}, engine::Quat(1, 0, 0, 0));
        car->GetComponent<engine::physics::Rigidbody>()->isKinematic = true;
        car->GetComponent<Vortanix::HealthController>()->FactorHealth(1e7f);  // struck all run long, never dies
        car->AddComponent<WeavingDriver>();
        rig = car->GetComponent<RCarController>();
        auto& camera = world.CreateObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.GetTransform().SetPositionAndRotation({0, 40, -30}, engine::math::FromEuler({52, 0, 0}));
        camera.AddComponent<engine::render::Camera>();
        world.Frame(1.0 / 60);
        for (int type = 0; type < 7; ++type)
            if (weapons & (1 << type)) rig->ActivateWeapon(static_cast<Vortanix::WeaponType>(type), true);
        const char* kinds[3] = {"templates/people/walker.json", "templates/people/runner.json",
                                "templates/people/brute.json"};
        auto& pool = world.Service<engine::pool::ObjectPool>();
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(people))));
        const float step = 52.f / static_cast<float>(side);
        for (int i = 0; i < people; ++i) {
            const Vec3 at{-26 + step * (0.5f + static_cast<float>(i % side)), 0,
                          -26 + step * (0.5f + static_cast<float>(i / side))};
            if (engine::SceneObject* o = pool.Spawn({kinds[i % 3]}, at, engine::Quat(1, 0, 0, 0)))
                o->GetComponent<Vortanix::HealthController>()->FactorHealth(1e7f);
        }
    }
};

/// Per frame, the least time any repetition of the same run took so far: the runs are the same frame
/// for frame, so with --benchmark_repetitions the envelope's mean drops what a shared machine added.
std::vector<double>& Envelope(int people, int weapons, std::size_t frames) {
    static std::map<std::pair<int, int>, std::vector<double>> envelopes;
    std::vector<double>& e = envelopes[{people, weapons}];
    if (e.size() != frames) e.assign(frames, 1e30);
    return e;
}

double Since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void RunArena(benchmark::State& state, int weapons) {
    const int n = static_cast<int>(state.range(0));
    Arena arena(n, weapons);
    for (int i = 0; i < 60; ++i) arena.world.Frame(1.0 / 60);
    std::vector<double> frames;
    frames.reserve(600);
    std::size_t ropeLinks = 0, ribbonPoints = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        arena.world.Frame(1.0 / 60);
        frames.push_back(Since(t0));
    }
    for (auto* rope : arena.world.FindAll<engine::physics::Rope>()) ropeLinks += rope->Segments().size();
    for (auto* area : arena.world.FindAll<PoisonArea>()) ribbonPoints += area->PointCount();
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    state.counters["meanMs"] = std::accumulate(frames.begin(), frames.end(), 0.0) / static_cast<double>(frames.size());
    std::vector<double>& least = Envelope(n, weapons, frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) least[i] = std::min(least[i], frames[i]);
    state.counters["leastMs"] = std::accumulate(least.begin(), least.end(), 0.0) / static_cast<double>(least.size());
    state.counters["p95Ms"] = sorted[static_cast<std::size_t>(0.95 * static_cast<double>(sorted.size() - 1))];
    state.counters["ropeLinks"] = static_cast<double>(ropeLinks);
    state.counters["ribbonPoints"] = static_cast<double>(ribbonPoints);
    state.counters["tweens"] = static_cast<double>(arena.world.Service<engine::tween::TweenManager>().ActiveCount());
}

void BM_ArsenalFrame(benchmark::State& state) { RunArena(state, 0x7F); }
void BM_UnarmedFrame(benchmark::State& state) { RunArena(state, 0); }
/// One weapon type alone (the second argument), for where the armed frame's time goes.
void BM_OneWeaponFrame(benchmark::State& state) { RunArena(state, 1 << state.range(1)); }

BENCHMARK(BM_ArsenalFrame)->Arg(300)->Arg(500)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnarmedFrame)->Arg(300)->Arg(500)->Iterations(600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneWeaponFrame)->ArgsProduct({{500}, {0, 1, 2, 3, 4, 5, 6}})->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
