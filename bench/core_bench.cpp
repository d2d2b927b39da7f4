// Frame overhead of the object model: 10,000 active components whose hooks do nothing.
#include <benchmark/benchmark.h>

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

}  // namespace
