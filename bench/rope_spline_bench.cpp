// The costs of the rope and the ribbon: one physics step of a rope of N links hung behind a
// swerving car (per link: the counter "per_link"; 0 links is the same world without a rope), and one
// rebuild of a ribbon of N points (per point: "per_point").
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/rope.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/mesh.h"
#include "engine/render/spline.h"
#include "engine/render/spline_ribbon.h"

using namespace engine;

namespace {

// Times a towed rope and a growing ribbon at several sizes. RopeRig hangs a rope object under a
// kinematic car, with a ball as the rope's far end, and its Step sets the car's next pose before
// stepping the physics world directly. The constructor takes 20 such steps, so timing starts with
// the rope already being pulled. The ribbon benchmark keeps its spline at a constant number of
// points while rebuilding the mesh. Both turn their totals into seconds per link or per point.
constexpr float kStep = 0.02f;

struct RopeRig {
    World world;
    // Step uses this pointer unchecked, so the constructor must set it before its first Step.
    physics::Rigidbody* car = nullptr;
    float time = 0;
    explicit RopeRig(int links) {
        Log::SetConsoleVerbose(false);
        world.GetTime().SetFixedDeltaTime(kStep);
        SceneObject& floor = world.CreateObject("floor");
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<physics::BoxCollider>()->size = {400, 1, 400};
        SceneObject& carObject = world.CreateObject("car");
        carObject.GetTransform().SetPosition({0, 0.6f, 0});
        carObject.AddComponent<physics::BoxCollider>()->size = {1.6f, 0.8f, 3};
        car = carObject.AddComponent<physics::Rigidbody>();
        car->isKinematic = true;
        SceneObject& ropeObject = world.CreateObject("rope", &carObject.GetTransform());
        // Kept inactive while the rope is set up, so that it starts with its bodies, anchors,
        // length and segment count in place.
        ropeObject.SetActive(false);
        auto* rope = ropeObject.AddComponent<physics::Rope>();
        SceneObject& ball = world.CreateObject("ball", &ropeObject.GetTransform());
        ball.GetTransform().SetPosition({0, 0.4f, -4});
        ball.AddComponent<physics::SphereCollider>()->radius = 0.4f;
        auto* ballBody = ball.AddComponent<physics::Rigidbody>();
        ballBody->mass = 20;
        rope->startBody = car;
        // Half of the box length 3, towards the back: the middle of the car's rear face.
        rope->startAnchor = {0, 0, -1.5f};
        rope->endBody = ballBody;
        // The ball's radius is 0.4, so the rope is tied to its top.
        rope->endAnchor = {0, 0.4f, 0};
        rope->length = 3;
        rope->segmentCount = links;
        ropeObject.SetActive(true);
        for (int i = 0; i < 20; ++i) Step();
    }
    void Step() {
        time += kStep;
        // Swings up to 1.3 rad to either side, with a full swerve in about 1.4 s, or 70 steps.
        const float heading = 1.3f * std::sin(4.5f * time);
        // The direction has length one whatever the heading, so the car covers 16 * 0.02 = 0.32
        // units a step at constant speed.
        Vec3 p = car->Position() + Vec3(std::sin(heading), 0, std::cos(heading)) * (16 * kStep);
        car->MovePosition(p);
        car->MoveRotation(glm::angleAxis(heading, math::Up));
        physics::PhysicsWorld::Of(world).Step(kStep);
    }
};

void BM_RopeStep(benchmark::State& state) {
    const int links = static_cast<int>(state.range(0));
    RopeRig rig(links);
    for (auto _ : state) rig.Step();
    if (links == 0) return;  // 0 links: the rope refuses to start, which leaves the world without one
    // The rate is link steps per second and the inversion makes it seconds per link step: 1,000
    // steps of 16 links in 0.08 s give 200,000 a second, shown as 5 microseconds.
    state.counters["per_link"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * links, benchmark::Counter::kIsRate |
                                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_RopeStep)->Arg(0)->Arg(8)->Arg(16)->Arg(32);

void BM_RibbonRebuild(benchmark::State& state) {
    Log::SetConsoleVerbose(false);
    World world;
    SceneObject& trail = world.CreateObject("trail");
    auto* spline = trail.AddComponent<render::Spline>();
    auto* ribbon = trail.AddComponent<render::SplineRibbon>();
    const int points = static_cast<int>(state.range(0));
    for (int i = 0; i < points; ++i) {
        render::SplinePoint p;
        p.position = {std::sin(i * 0.3f) * 3, 0, static_cast<float>(i)};
        // Alpha falls from 1 at the first point to 1/points at the last, 0.1 for ten points. The
        // cast keeps the division from being an integer one.
        p.color = {0.5f, 1, 0.2f, 1 - static_cast<float>(i) / points};
        spline->AddPoint(p);
    }
    for (auto _ : state) {
        // What a growing trail does each frame: one point leaves, one arrives, the mesh is rebuilt.
        render::SplinePoint p = spline->Point(spline->PointCount() - 1);
        spline->RemoveOldest();
        // The new point keeps the newest one's x and colour and lies one unit further on, the
        // spacing of the starting points. Once the starting points have left, the trail is a
        // straight line.
        p.position.z += 1;
        spline->AddPoint(p);
        ribbon->Rebuild();
        benchmark::DoNotOptimize(ribbon->GetMesh()->Vertices().data());
    }
    state.counters["per_point"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * points, benchmark::Counter::kIsRate |
                                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_RibbonRebuild)->Arg(10)->Arg(50)->Arg(200);

}  // namespace
