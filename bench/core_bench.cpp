// Frame overhead of the object model (idle components, waiting routines) and the cost of transforms.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace {

struct Idle : engine::Component {};

void BM_FrameWith10000IdleComponents(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < 10000; ++i) world.CreateObject("idle").AddComponent<Idle>();
    world.Frame(1.0 / 60.0);  // first-frame hooks out of the way
    for (auto _ : state) world.Frame(1.0 / 60.0);
    state.counters["components"] = static_cast<double>(world.LiveComponentCount());
}
BENCHMARK(BM_FrameWith10000IdleComponents)->Unit(benchmark::kMicrosecond);

struct Counter : engine::Component {
    int n = 0;
    engine::Routine Tick() {
        for (;;) {
            ++n;
            co_await engine::NextFrame{};
        }
    }
};

void BM_FrameWith1000WaitingRoutines(benchmark::State& state) {
    engine::World world;
    for (int i = 0; i < 1000; ++i) {
        auto* c = world.CreateObject("r").AddComponent<Counter>();
        c->StartRoutine(c->Tick());
    }
    for (auto _ : state) world.Frame(1.0 / 60.0);
}
BENCHMARK(BM_FrameWith1000WaitingRoutines)->Unit(benchmark::kMicrosecond);


// Transforms of a shallow hierarchy, as physics and rendering see them: every root moves each frame,
// then every object's world position and rotation are read.
void BM_MoveRootsAndReadShallowHierarchy(benchmark::State& state) {
    engine::World world;
    std::vector<engine::Transform*> roots, all;
    for (int i = 0; i < 1000; ++i) {
        engine::Transform* t = &world.CreateObject("root").GetTransform();
        roots.push_back(t);
        all.push_back(t);
        for (int d = 0; d < 3; ++d) {
            t = &world.CreateObject("child", t).GetTransform();
            t->SetLocalPosition({0, 0, 1});
            t->SetLocalEulerAngles({0, 10, 0});
            all.push_back(t);
        }
    }
    float x = 0;
    engine::Vec3 sum(0);
    for (auto _ : state) {
        x += 0.01f;
        for (engine::Transform* r : roots) r->SetPosition({x, 0, 0});
        for (engine::Transform* t : all) sum += t->Position() + t->Forward();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}
BENCHMARK(BM_MoveRootsAndReadShallowHierarchy)->Unit(benchmark::kMicrosecond);

// The same reads on objects that did not move (the common frame for static scenery).
void BM_ReadStillShallowHierarchy(benchmark::State& state) {
    engine::World world;
    std::vector<engine::Transform*> all;
    for (int i = 0; i < 1000; ++i) {
        engine::Transform* t = &world.CreateObject("root").GetTransform();
        all.push_back(t);
        for (int d = 0; d < 3; ++d) {
            t = &world.CreateObject("child", t).GetTransform();
            t->SetLocalEulerAngles({0, 10, 0});
            all.push_back(t);
        }
    }
    engine::Vec3 sum(0);
    for (auto _ : state)
        for (engine::Transform* t : all) sum += t->Position() + t->Forward() + t->LossyScale();
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(all.size()));
}
BENCHMARK(BM_ReadStillShallowHierarchy)->Unit(benchmark::kMicrosecond);

// Building a chain of N objects, each the child of the one before, then destroying it at once.
void BM_BuildAndDestroyChain(benchmark::State& state) {
    engine::World world;
    for (auto _ : state) {
        engine::Transform* t = nullptr;
        engine::SceneObject* root = nullptr;
        for (int i = 0; i < state.range(0); ++i) {
            engine::SceneObject& o = world.CreateObject("link", t);
            if (!root) root = &o;
            t = &o.GetTransform();
        }
        world.DestroyNow(*root);
        world.Frame(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildAndDestroyChain)->Arg(256)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
