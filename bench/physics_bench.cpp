// One physics step of a busy arena: 300 kinematic capsules carrying trigger spheres (people with
// their reach), 30 driving cars and 300 small kinematic trigger spheres (bullets), all moving, on a
// floor, with contacts delivered.
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/vehicle/vehicle_controller.h"

using namespace engine;
using namespace engine::physics;

namespace {

// Fills a world with moving bodies and times how long its physics takes. The Arena constructor
// builds the floor, people, cars and bullets in fixed positions without random numbers, then runs
// 50 frames so that timing starts on a scene already in motion. Circlers give their kinematic
// bodies a new target from the physics step hook, while Listeners receive the contacts. One
// benchmark times whole world frames, the other calls the physics world's step directly on the
// same arena.
constexpr float kStep = 0.02f;

/// Walks its kinematic body round a circle.
struct Circler : Component {
    Vec3 centre{0};
    float radius = 5, speed = 1, phase = 0, height = 1;
    void OnPhysicsStep() override {
        // The phase advances by the fixed step, not by measured time, so runs repeat the same
        // path. A person moves 0.7 * 0.02 = 0.014 rad on radius 3, about 0.04 units a step; a
        // bullet moves 0.04 rad on radius 10, about 0.4 units.
        phase += speed * kStep;
        // The body is used without a null check, so a Circler needs a Rigidbody on the same
        // object.
        GetComponent<Rigidbody>()->MovePosition(centre + Vec3(std::cos(phase) * radius, height, std::sin(phase) * radius));
    }
};

/// Hears every contact (the cost of delivery is part of a step).
struct Listener : Component {
    int count = 0;
    void OnTriggerStay(Collider&) override { ++count; }
    void OnTriggerEnter(Collider&) override { ++count; }
    void OnCollisionStay(const Collision&) override { ++count; }
};

struct Arena {
    World world;
    Arena() {
        Log::SetConsoleVerbose(false);
        // Must equal the time passed to Frame, or a frame could run no physics step or several.
        world.GetTime().SetFixedDeltaTime(kStep);
        SceneObject& floor = world.CreateObject("floor");
        // One unit thick and centred at -0.5, the floor has its top face at y = 0.
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>()->size = {200, 1, 200};
        // Spreads n objects by angle, at 0.3 to 0.993 of the spread from the middle. For i = 1, n
        // = 300 and spread 80 the factor is 0.3 + 0.7 * 0.37 = 0.559, a distance of about 44.7.
        auto place = [](int i, int n, float spread) {
            float a = 6.2831853f * i / n;
            float r = spread * (0.3f + 0.7f * ((i * 37) % 100) / 100.f);
            return Vec3(std::cos(a) * r, 0, std::sin(a) * r);
        };
        for (int i = 0; i < 300; ++i) {
            SceneObject& person = world.CreateObject("person");
            auto* body = person.AddComponent<Rigidbody>();
            body->isKinematic = true;
            auto* capsule = person.AddComponent<CapsuleCollider>();
            capsule->radius = 0.35f;
            capsule->height = 1.8f;
            SceneObject& reach = world.CreateObject("reach", &person.GetTransform());
            auto* trigger = reach.AddComponent<SphereCollider>();
            trigger->radius = 1.2f;
            trigger->isTrigger = true;
            auto* c = person.AddComponent<Circler>();
            c->centre = place(i, 300, 80);
            c->radius = 3;
            c->speed = 0.7f;
            // Neighbours start one radian apart, so they do not circle in step.
            c->phase = i;
            c->height = 0.9f;
            person.AddComponent<Listener>();
        }
        for (int i = 0; i < 30; ++i) {
            SceneObject& car = world.CreateObject("car");
            car.GetTransform().SetPosition(place(i, 30, 60) + Vec3(0, 0.75f, 0));
            auto* body = car.AddComponent<Rigidbody>();
            body->mass = 800;
            car.AddComponent<BoxCollider>()->size = {1.8f, 0.6f, 4};
            auto* kit = car.AddComponent<vehicle::VehicleController>();
            kit->CurrentAcceleration = 0.7f;
            kit->SetSteerAxis(i % 2 ? 0.4f : -0.4f);
            car.AddComponent<Listener>();
        }
        for (int i = 0; i < 300; ++i) {
            SceneObject& bullet = world.CreateObject("bullet");
            bullet.AddComponent<Rigidbody>()->isKinematic = true;
            auto* s = bullet.AddComponent<SphereCollider>();
            s->radius = 0.15f;
            s->isTrigger = true;
            auto* c = bullet.AddComponent<Circler>();
            // 7 shares no factor with 300, so the 300 bullets still get 300 different angles,
            // though the index runs past n.
            c->centre = place(i * 7, 300, 80);
            c->radius = 10;
            c->speed = 2;
            c->phase = i * 0.1f;
            c->height = 1;
        }
        for (int i = 0; i < 50; ++i) world.Frame(kStep);  // settle cars, open the first pairs
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Arena arena;
    for (auto _ : state) arena.world.Frame(kStep);  // one frame = one physics step here
    // Read once after the loop, so it describes the last step and is not an average.
    state.counters["pairs"] = static_cast<double>(PhysicsWorld::Of(arena.world).ContactPairCount());
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMillisecond);

void BM_PhysicsSimulationOnly(benchmark::State& state) {
    Arena arena;
    PhysicsWorld& pw = PhysicsWorld::Of(arena.world);
    for (auto _ : state) pw.Step(kStep);
}
BENCHMARK(BM_PhysicsSimulationOnly)->Unit(benchmark::kMillisecond);

}  // namespace
