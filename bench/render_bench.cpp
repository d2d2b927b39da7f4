// CPU cost of one rendered frame: the scene walk, batching and particle quads of 2,000 mesh
// renderers and 500 particles through the null back end (what the GL back end is handed).
#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"

using namespace engine;
using namespace engine::render;

namespace {

// Builds a fixed scene of a camera, a grid of mesh renderers and one burst of particles, then
// times the null renderer on it. The first benchmark renders a world that does not advance, so its
// time is the render walk alone. The second runs a world frame before each render and times both.
// Statistics are read from the renderer after the loop.
struct Scene {
    World world;
    std::unique_ptr<Renderer> renderer = Renderer::CreateNull();
    std::vector<std::shared_ptr<Material>> materials;

    Scene(int renderers, int particles, int materialCount) {
        Log::SetConsoleEnabled(false);
        world.Service<input::InputSystem>().SetScreenSize({1080, 1920});
        auto& cam = world.CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>();
        cam.GetTransform().SetPosition({0, 30, -30});
        cam.GetTransform().SetEulerAngles({45, 0, 0});
        for (int i = 0; i < materialCount; ++i) {
            auto m = std::make_shared<Material>("m" + std::to_string(i));
            // Red runs from 0.2 to 0.9 and repeats after eight materials, so with 64 many share a
            // colour but remain separate objects.
            m->SetColor("_BaseColor", Color(0.2f + 0.1f * (i % 8), 0.5f, 0.6f));
            if (i % 2) m->SetFloat("_OutlineWidth", 4);
            materials.push_back(m);
        }
        const MeshKind kinds[] = {MeshKind::Box, MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule};
        for (int i = 0; i < renderers; ++i) {
            auto& o = world.CreateObject("r");
            // Rows of 50 along x, with integer division giving the row: i = 123 lands at x = -2, z
            // = 2. 2,000 renderers fill 40 rows.
            o.GetTransform().SetPosition({float(i % 50) - 25, 0, float(i / 50)});
            auto* r = o.AddComponent<MeshRenderer>();
            r->SetMesh(Mesh::Shared(kinds[i % 4]));
            // Four divides both 8 and 64, so a material always meets the same mesh kind: material
            // 5 goes with spheres. That gives 8 or 64 mesh and material pairs. The material count
            // must not be zero.
            r->SetSharedMaterial(materials[i % materials.size()]);
        }
        auto& fx = world.CreateObject("fx");
        auto* ps = fx.AddComponent<ParticleSystem>();
        // Stopped first, so that the particles come from the one Emit below. The lifetime and the
        // limit are set before it; 1000 at 1/60 a frame lasts 60,000 frames.
        ps->Stop(true);
        ps->startLifetime = 1000;
        ps->maxParticles = particles;
        ps->Emit(particles);
    }
};

void BM_RenderFrameCpu(benchmark::State& state) {
    Scene s(2000, 500, static_cast<int>(state.range(0)));
    for (auto _ : state) s.renderer->Render(s.world, {1080, 1920});
    state.counters["drawCalls"] = s.renderer->Stats().drawCalls;
    state.counters["instances"] = s.renderer->Stats().instances;
    state.counters["particles"] = s.renderer->Stats().particles;
}
BENCHMARK(BM_RenderFrameCpu)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

// A whole frame: every component's hooks (particle simulation) plus the render walk.
void BM_WorldFrameWithRender(benchmark::State& state) {
    Scene s(2000, 500, 8);
    for (auto _ : state) {
        s.world.Frame(1.0 / 60);
        s.renderer->Render(s.world, {1080, 1920});
    }
    state.counters["drawCalls"] = s.renderer->Stats().drawCalls;
}
BENCHMARK(BM_WorldFrameWithRender)->Unit(benchmark::kMicrosecond);

}  // namespace
