// Navigation on an arena: a 60 x 60 floor walled in, with ten crates. Building its mesh, and one crowd
// update with 300 agents crossing it.
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_mesh.h"
#include "tests/engine/navigation/test_box.h"

namespace {

using engine::Vec3;
using engine::navigation::NavAgent;
using engine::navigation::NavMesh;
using engine::navigation::NavMeshSettings;

void BuildArena(engine::World& world) {
    navtest::AddFloor(world, {60, 1, 60});
    navtest::AddBox(world, "WallN", {0, 1.5f, 30.5f}, {62, 3, 1});
    navtest::AddBox(world, "WallS", {0, 1.5f, -30.5f}, {62, 3, 1});
    navtest::AddBox(world, "WallE", {30.5f, 1.5f, 0}, {1, 3, 62});
    navtest::AddBox(world, "WallW", {-30.5f, 1.5f, 0}, {1, 3, 62});
    const Vec3 crates[10] = {{-18, 0, -18}, {-6, 0, -20}, {8, 0, -16}, {20, 0, -8}, {-20, 0, 2},
                             {-4, 0, 6},    {12, 0, 4},   {22, 0, 18}, {-14, 0, 18}, {2, 0, 20}};
    for (const Vec3& c : crates) navtest::AddBox(world, "Crate", c + Vec3(0, 1.5f, 0), {4, 3, 4});
}

Vec3 RandomPoint() { return {engine::Random::Range(-27.f, 27.f), 0, engine::Random::Range(-27.f, 27.f)}; }

void BM_BuildArenaNavMesh(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::World world;
    BuildArena(world);
    auto& mesh = world.Service<NavMesh>();
    mesh.SetSettings(NavMeshSettings{});
    for (auto _ : state) benchmark::DoNotOptimize(mesh.Build());
    state.counters["polygons"] = mesh.PolygonCount();
}
BENCHMARK(BM_BuildArenaNavMesh)->Unit(benchmark::kMillisecond);

void BM_CrowdUpdate300Agents(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    engine::Random::SetSeed(7);
    engine::World world;
    BuildArena(world);
    auto& mesh = world.Service<NavMesh>();
    mesh.SetSettings(NavMeshSettings{});
    mesh.Build();
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 300; ++i) {
        auto& o = world.CreateObject("Agent");
        o.GetTransform().SetPosition({-27.f + (i % 20) * 2.8f, 0, -27.f + (i / 20) * 3.6f});
        agents.push_back(o.AddComponent<NavAgent>());
    }
    constexpr float dt = 1.f / 60.f;
    mesh.UpdateAgents(dt);  // placement
    for (NavAgent* a : agents) a->SetDestination(RandomPoint());
    for (int i = 0; i < 60; ++i) mesh.UpdateAgents(dt);  // under way and spread out

    int frame = 0;
    for (auto _ : state) {
        mesh.UpdateAgents(dt);
        if (++frame % 120 == 0) {
            state.PauseTiming();
            for (NavAgent* a : agents)
                if (!a->HasPath()) a->SetDestination(RandomPoint());
            state.ResumeTiming();
        }
    }
    int moving = 0;
    for (NavAgent* a : agents) moving += a->HasPath() ? 1 : 0;
    state.counters["agents"] = static_cast<double>(agents.size());
    state.counters["withPath"] = moving;
}
BENCHMARK(BM_CrowdUpdate300Agents)->Unit(benchmark::kMicrosecond);

}  // namespace
