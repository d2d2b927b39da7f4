// Whole game frames with hostile cars chasing the player's car through a horde of people: N cars (the
// shipped rammer and gunner templates in turn, from the object pool, wave data applied) drive their
// vehicle kits along the paths their agents plan toward their slots round the player's car, which
// drives a circle of radius 10 at 8 units per second in a walled 60 x 60 arena with ten crates and P
// people (the shipped person templates). Null renderer. 60 frames of warm-up, then 600 measured.
//
// The cars' share of a frame is the mean frame with the cars minus the mean frame without them (same
// people, same seed): their kits and wheel rays, their bodies in the physics step, their agents in
// the crowd, their brains, damagers, part controllers and guns. Counters: meanMs, p95Ms, physicsMs and
// crowdMs (bracketed around those phases' listeners), kitMs (the kits' own work before and after each
// step), wheelsMs (the vehicles' wheel update inside the step: rays, suspension, tyre forces), and the
// cars driving; frontGrounded and rearGrounded, the share of steering and of other wheels on the ground
// at the end of a frame; noseUp and lifted, the share of cars pitched up by more than about 12 degrees
// and of cars with no wheel on the ground. The third argument sets the wheels' ray search interval (0: the templates'
// own; 1: the whole world every step, for comparison). VX_BENCH_ASSETS in the environment names another assets folder
// (a copy with other tuning, for an A/B run with one binary). VX_BENCH_SEED turns the ring the cars start on by a part
// of their spacing drawn from that seed: the scrum's course, and with it the frame, hangs on every rounding of the
// cars' physics, so a change to them is best judged over a few starts.
#include <BulletDynamics/Dynamics/btActionInterface.h>
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/layers.h"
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
#include "engine/pool/object_pool.h"
#include "engine/render/camera.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/cars/car_ai.h"
#include "game/enemies/health/health_controller.h"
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
        const float angle = GetWorld().GetTime().FixedTime() * speed / radius;
        const Vec3 at{radius * std::cos(angle), 0, radius * std::sin(angle)};
        const Vec3 forward{-std::sin(angle), 0, std::cos(angle)};
        auto* body = GetComponent<engine::physics::Rigidbody>();
        body->MovePosition(at);
        body->MoveRotation(engine::math::LookRotation(forward));
    }
};

void StaticBox(engine::World& world, Vec3 centre, Vec3 size, const char* layer = "Default") {
    auto& o = world.CreateObject("Box");
    o.SetStatic(true);
    o.SetLayer(std::max(0, engine::Layers::NameToLayer(layer)));
    o.GetTransform().SetPosition(centre);
    o.AddComponent<engine::physics::BoxCollider>()->size = size;
}

void BuildArena(engine::World& world) {
    StaticBox(world, {0, -0.5f, 0}, {60, 1, 60}, "Ground");
    StaticBox(world, {0, 1.5f, 30.5f}, {62, 3, 1}, "ArenaWall");
    StaticBox(world, {0, 1.5f, -30.5f}, {62, 3, 1}, "ArenaWall");
    StaticBox(world, {30.5f, 1.5f, 0}, {1, 3, 62}, "ArenaWall");
    StaticBox(world, {-30.5f, 1.5f, 0}, {1, 3, 62}, "ArenaWall");
    const Vec3 crates[10] = {{-18, 0, -18}, {-6, 0, -20}, {8, 0, -16}, {20, 0, -8},  {-20, 0, 2},
                             {-4, 0, 6},    {12, 0, 4},   {22, 0, 18}, {-14, 0, 18}, {2, 0, 20}};
    for (const Vec3& c : crates) StaticBox(world, c + Vec3(0, 1.5f, 0), {4, 3, 4});
}

void BuildPlayer(engine::World& world) {
    engine::World::CreationBatch batch(world);
    auto& car = world.CreateObject("Car");
    car.SetTag("Player");
    car.SetLayer(engine::Layers::NameToLayer("Player"));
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
    area->targetAreas.resize(2);
    area->targetAreas[0].dimensions = {4.5f, 5.5f};
    area->targetAreas[0].slotCount = 8;
    area->targetAreas[0].gapPerOccupy = 1.5f;
    area->targetAreas[1].dimensions = {2.5f, 3.0f};
    area->targetAreas[1].slotCount = 12;
    area->targetAreas[1].gapPerOccupy = 0.6f;
    car.AddComponent<Vortanix::PlayerController>();
}

struct PhaseClock {
    Clock::time_point start, kitStart, wheelStart;
    double physics = 0, crowd = 0, kit = 0, wheels = 0;
};

/// A Bullet action that only runs a callback: the world updates its actions in the order they were
/// added, so one added before the cars' vehicles and one after bracket the vehicles' wheel update (the
/// wheel rays, suspension and tyre forces).
class ActionMark : public btActionInterface {
public:
    explicit ActionMark(std::function<void()> fn) : _fn(std::move(fn)) {}
    void updateAction(btCollisionWorld*, btScalar) override { _fn(); }
    void debugDraw(btIDebugDraw*) override {}

private:
    std::function<void()> _fn;
};

struct CarHorde {
    engine::World world;
    PhaseClock clock;
    std::vector<engine::Connection> marks;
    std::vector<engine::Ref<Vortanix::CarAI>> cars;

    /// `wheelSearch`: the cars' wheel-ray search interval (0: the templates' own).
    CarHorde(int people, int carCount, int wheelSearch) : _wheelSearch(wheelSearch) {
        engine::Log::SetConsoleEnabled(false);
        const char* assets = std::getenv("VX_BENCH_ASSETS");
        engine::Paths::SetAssetsFolder(assets && *assets ? assets : VX_BENCH_ASSETS);
        engine::Random::SetSeed(7);
        if (const char* seed = std::getenv("VX_BENCH_SEED"); seed && *seed) {
            engine::Random::SetSeed(static_cast<std::uint32_t>(std::atoi(seed)));
            _ringTurn = engine::Random::Range(0.f, 1.f);
        }
        world.Service<engine::AssetDatabase>();  // the project's layers and collision matrix
        marks.push_back(world.PhysicsSimulationPhase.Connect([this] { clock.start = Clock::now(); }));
        world.Service<engine::physics::PhysicsWorld>();
        marks.push_back(world.PhysicsSimulationPhase.Connect([this] { clock.physics += Since(clock.start); }));
        marks.push_back(world.TweenPhase.Connect([this] { clock.start = Clock::now(); }));
        world.Service<engine::navigation::NavMesh>();
        marks.push_back(world.TweenPhase.Connect([this] { clock.crowd += Since(clock.start); }));

        world.CreateScene("cars");
        BuildArena(world);
        BuildPlayer(world);
        auto& camera = world.CreateObject("Main Camera");
        camera.SetTag("MainCamera");
        camera.GetTransform().SetPositionAndRotation({0, 40, -30}, engine::math::FromEuler({52, 0, 0}));
        camera.AddComponent<engine::render::Camera>();
        world.Frame(1.0 / 60);
        SpawnPeople(people);
        // The kits connect to the physics world's step events when they are enabled, so marks connected
        // before and after the cars bracket exactly their work before and after each step.
        auto& physics = world.Service<engine::physics::PhysicsWorld>();
        marks.push_back(physics.BeforeSimulation.Connect([this] { clock.kitStart = Clock::now(); }));
        marks.push_back(physics.AfterSimulation.Connect([this] { clock.kitStart = Clock::now(); }));
        physics.Native().addAction(&wheelsStart);
        SpawnCars(carCount);
        marks.push_back(physics.BeforeSimulation.Connect([this] { clock.kit += Since(clock.kitStart); }));
        marks.push_back(physics.AfterSimulation.Connect([this] { clock.kit += Since(clock.kitStart); }));
    }
    /// Puts the closing wheel mark after every vehicle (they join the world as their kits are built).
    void CloseWheelBracket() {
        auto& native = world.Service<engine::physics::PhysicsWorld>().Native();
        native.removeAction(&wheelsEnd);
        native.addAction(&wheelsEnd);
    }
    ~CarHorde() {
        if (auto* pw = world.FindService<engine::physics::PhysicsWorld>()) {
            pw->Native().removeAction(&wheelsStart);
            pw->Native().removeAction(&wheelsEnd);
        }
    }
    int _wheelSearch = 0;
    float _ringTurn = 0;  ///< share of the cars' spacing the ring is turned by
    ActionMark wheelsStart{[this] { clock.wheelStart = Clock::now(); }};
    ActionMark wheelsEnd{[this] { clock.wheels += Since(clock.wheelStart); }};

    void SpawnPeople(int people) {
        const char* kinds[3] = {"templates/people/walker.json", "templates/people/runner.json",
                                "templates/people/brute.json"};
        auto& pool = world.Service<engine::pool::ObjectPool>();
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(std::max(people, 1)))));
        const float step = 52.f / static_cast<float>(side);
        for (int i = 0; i < people; ++i) {
            const Vec3 at{-26 + step * (0.5f + static_cast<float>(i % side)), 0,
                          -26 + step * (0.5f + static_cast<float>(i / side))};
            pool.Spawn({kinds[i % 3]}, at, engine::Quat(1, 0, 0, 0));
        }
    }

    /// Cars on a ring of radius 22 round the arena's centre, facing in, on the mesh and under AI control.
    void SpawnCars(int count) {
        const char* kinds[2] = {"templates/cars/rammer.json", "templates/cars/gunner.json"};
        auto& pool = world.Service<engine::pool::ObjectPool>();
        for (int i = 0; i < count; ++i) {
            const float a = 6.2831853f * (static_cast<float>(i) + _ringTurn) / static_cast<float>(std::max(count, 1));
            const Vec3 at{22 * std::cos(a), 0.1f, 22 * std::sin(a)};
            Vortanix::EnemyCarData data;
            data.templ = {kinds[i % 2]};
            data.healthFactor = 1e6f;  // never dies during the run
            data.drag = 0.4f;
            Vortanix::WaveGunParameters rifle;
            rifle.burstFireCountFactor = 1;
            if (i % 2 == 1) data.guns.push_back(rifle);
            engine::SceneObject* o = pool.Spawn(data.templ, at, engine::math::LookRotation(glm::normalize(-at)));
            if (!o) continue;
            if (_wheelSearch > 0)
                o->GetComponent<engine::vehicle::VehicleController>()->wheelRaySearchInterval = _wheelSearch;
            auto* ai = o->GetComponent<Vortanix::CarAI>();
            ai->SetData(data);
            cars.emplace_back(ai);
        }
    }

    static double Since(Clock::time_point t) {
        return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
    }
};

/// Sine of the pitch above which a car counts as nosed up (about 12 degrees).
constexpr float kNoseUp = 0.2f;

void BM_CarHordeFrame(benchmark::State& state) {
    const int people = static_cast<int>(state.range(0));
    const int carCount = static_cast<int>(state.range(1));
    CarHorde horde(people, carCount, static_cast<int>(state.range(2)));
    for (int i = 0; i < 60; ++i) horde.world.Frame(1.0 / 60);
    horde.CloseWheelBracket();
    horde.clock = {};
    std::vector<double> frames;
    frames.reserve(600);
    double frontGrounded = 0, rearGrounded = 0, frontWheels = 0, rearWheels = 0;
    double carFrames = 0, noseUp = 0, lifted = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        horde.world.Frame(1.0 / 60);
        frames.push_back(CarHorde::Since(t0));
        for (const auto& ai : horde.cars) {
            if (!ai) continue;
            auto* kit = ai->GetComponent<engine::vehicle::VehicleController>();
            carFrames += 1;
            noseUp += ai->GetTransform().Forward().y > kNoseUp ? 1 : 0;
            lifted += kit->AnyWheelGrounded() ? 0 : 1;
            for (const auto& w : kit->Wheels()) {
                (w.steer ? frontWheels : rearWheels) += 1;
                (w.steer ? frontGrounded : rearGrounded) += w.grounded ? 1 : 0;
            }
        }
    }
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    const double n = static_cast<double>(frames.size());
    state.counters["meanMs"] = std::accumulate(frames.begin(), frames.end(), 0.0) / n;
    state.counters["p95Ms"] = sorted[static_cast<std::size_t>(0.95 * (n - 1))];
    state.counters["physicsMs"] = horde.clock.physics / n;
    state.counters["crowdMs"] = horde.clock.crowd / n;
    state.counters["kitMs"] = horde.clock.kit / n;
    state.counters["wheelsMs"] = horde.clock.wheels / n;
    int driving = 0;
    for (const auto& ai : horde.cars)
        if (ai && !ai->IsBroken() && ai->GetComponent<engine::vehicle::VehicleController>()->CurrentSpeed() > 1)
            ++driving;
    state.counters["carsDriving"] = driving;
    state.counters["frontGrounded"] = frontWheels > 0 ? frontGrounded / frontWheels : 0;
    state.counters["rearGrounded"] = rearWheels > 0 ? rearGrounded / rearWheels : 0;
    state.counters["noseUp"] = carFrames > 0 ? noseUp / carFrames : 0;
    state.counters["lifted"] = carFrames > 0 ? lifted / carFrames : 0;
}

BENCHMARK(BM_CarHordeFrame)
    ->Args({300, 0, 0})
    ->Args({300, 50, 0})
    ->Args({300, 50, 1})
    ->Args({0, 50, 0})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond);

}  // namespace
