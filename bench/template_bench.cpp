// Copying a 20-object template (two components per object, internal references) and destroying it.
#include <benchmark/benchmark.h>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/instantiate.h"

namespace benchtypes {

// Measures copying and destroying a template whose component types are registered here by name.
// BenchWorld sets the assets folder, makes one trial copy and stops the program if that fails, so
// the loops never time a broken template. The benchmarks then time creation alone, destruction
// alone, and a full round with a frame. The first two do their other work while timing is paused.
struct Part : engine::Component {
    int hp = 0;
    float speed = 0;
    engine::Color tint;
    std::string label;
};
struct Link : engine::Component {
    engine::Ref<engine::SceneObject> target;
    engine::Ref<Part> partner;
};

}  // namespace benchtypes

ENGINE_TYPE(benchtypes::Part, "Bench.Part") {
    t.Field("hp", &benchtypes::Part::hp).Field("speed", &benchtypes::Part::speed);
    t.Field("tint", &benchtypes::Part::tint).Field("label", &benchtypes::Part::label);
}
ENGINE_TYPE(benchtypes::Link, "Bench.Link") {
    t.Field("target", &benchtypes::Link::target).Field("partner", &benchtypes::Link::partner);
}

namespace {

const engine::TemplateRef kTemplate{"templates/twenty.json"};

struct BenchWorld {
    BenchWorld() {
        // Set before the asset database is made and the first copy is requested, since the
        // template's path is relative.
        engine::Paths::SetAssetsFolder(VX_BENCH_ASSETS);
        world.CreateScene("bench");
        world.Service<engine::AssetDatabase>();
        // Warm the prepared template so the loop measures copies, not the first read.
        engine::SceneObject* o = engine::Instantiate(world, kTemplate, engine::Vec3(0), engine::Quat(1, 0, 0, 0));
        if (!o || engine::Log::Count(engine::LogLevel::Error) > 0) std::abort();
        // Removes the trial copy and runs a frame, so the timed loops do not start with it in the
        // world.
        world.DestroyNow(*o);
        world.Frame(1.0 / 60);
    }
    engine::World world;
};

void BM_TemplateCreate(benchmark::State& state) {
    BenchWorld b;
    std::vector<engine::SceneObject*> made;
    // Room for a full batch, so push_back never reallocates inside the timed part; clear() keeps
    // the capacity.
    made.reserve(1024);
    for (auto _ : state) {
        made.push_back(engine::Instantiate(b.world, kTemplate, engine::Vec3(1, 0, 0), engine::Quat(1, 0, 0, 0)));
        // Limits the live copies to 1,024, which is 20,480 objects, so the world does not grow
        // with the iteration count.
        if (made.size() == 1024) {
            state.PauseTiming();
            for (auto* o : made) b.world.DestroyNow(*o);
            b.world.Frame(1.0 / 60);
            made.clear();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TemplateCreate);

void BM_TemplateDestroy(benchmark::State& state) {
    BenchWorld b;
    std::vector<engine::SceneObject*> made;
    for (auto _ : state) {
        state.PauseTiming();
        // The frame runs before the refill, to finish the previous batch's destruction outside the
        // timing. A refill of 256 copies then serves 256 iterations.
        if (made.empty()) {
            b.world.Frame(1.0 / 60);
            for (int i = 0; i < 256; ++i)
                made.push_back(engine::Instantiate(b.world, kTemplate, engine::Vec3(1, 0, 0), engine::Quat(1, 0, 0, 0)));
        }
        engine::SceneObject* o = made.back();
        made.pop_back();
        state.ResumeTiming();
        b.world.DestroyNow(*o);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TemplateDestroy);

// The whole round as a spawner sees it: copy, destroy at once, and the frame that frees the memory.
void BM_TemplateCreateDestroyFrame(benchmark::State& state) {
    BenchWorld b;
    for (auto _ : state) {
        // Nothing is paused here, and one copy lives at a time, so the world stays the same size
        // between rounds.
        engine::SceneObject* o = engine::Instantiate(b.world, kTemplate, engine::Vec3(1, 0, 0), engine::Quat(1, 0, 0, 0));
        b.world.DestroyNow(*o);
        b.world.Frame(1.0 / 60);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TemplateCreateDestroyFrame);

}  // namespace
