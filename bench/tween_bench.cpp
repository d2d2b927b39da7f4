// Cost of the tween phase with many running tweens, and of a pooled spawn / despawn round.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/pool/object_pool.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween_manager.h"

using namespace engine;

// Times a world frame with many looping move tweens, and a spawn and despawn through an object
// pool. Each tween iteration replaces the tweens and runs one frame while paused, so the timed
// frame meets tweens that have already had their first update. The pool benchmark leaves its
// closing frame out of the time.
static void BM_FrameWithRunningTweens(benchmark::State& state) {
    World world;
    auto& tm = world.Service<tween::TweenManager>();
    const int n = static_cast<int>(state.range(0));
    std::vector<SceneObject*> objects;
    for (int i = 0; i < n; ++i) objects.push_back(&world.CreateObject("o"));
    for (auto _ : state) {
        state.PauseTiming();
        tm.KillAll();
        for (SceneObject* o : objects)
            tween::DoMove(o->GetTransform(), Vec3(10, 0, 0), 1000.f).SetLoops(-1, tween::LoopType::Yoyo);
        world.Frame(1.0 / 60);
        state.ResumeTiming();
        world.Frame(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithRunningTweens)->Arg(100)->Arg(1000);

static void BM_PooledSpawnDespawn(benchmark::State& state) {
    World world;
    auto& pool = world.Service<pool::ObjectPool>();
    // Builds a root with four children in code, ignoring the template, position and rotation it is
    // given.
    pool.SetFactory([](World& w, const TemplateRef&, Vec3, Quat, Transform* parent) {
        SceneObject& root = w.CreateObject("bullet", parent);
        for (int i = 0; i < 4; ++i) w.CreateObject("part", &root.GetTransform());
        return &root;
    });
    TemplateRef templ{"templates/bullet.json"};
    // One copy is enough, because the loop gives its copy back before asking for another.
    pool.Prewarm(templ, 1);
    world.Frame(1.0 / 60);
    for (auto _ : state) {
        SceneObject* o = pool.Spawn(templ, Vec3(1, 0, 0), Quat(1, 0, 0, 0));
        pool.Despawn(*o);
        state.PauseTiming();
        world.Frame(1.0 / 60);  // a copy given back is handed out again from the next frame
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PooledSpawnDespawn);
