// The heaviest moment of the game: the peak of level 3's last wave in the shipped main scene (about
// 500 people and 50 cars alive, the cars' bullets, the health bars and damage numbers), played as
// the game plays it: the level loaded by the level manager, the stored wave index on the last wave,
// its mini-waves sent through the spawner's gate (the benchmark kills three people of each mini-wave
// 1.5 s after it was sent, which opens the 0.97 gate). The player's car cannot die. Argument 0: it is
// unarmed, as wave play starts it (the bullets are the gunners', the bars and numbers the car's);
// argument 1: its Rifle is on, so enemies are hit and show their bars and numbers too (and its
// turret, ranking cars first, thins them out).
//
// BM_WavePeakFrame: one whole frame (every hook, physics, crowd, tweens) plus the null renderer's
// walk of the scene; counters: mean and p95 (ms), the shares of the frame (physics step, crowd,
// tweens, null render walk, and hooksMs, the rest: every component's hooks, routines and the UI
// build), the units alive, the resident memory at the peak (MB) and the longest frame of the build-up
// (one that spawns a mini-wave).
//
// BM_WavePeakGlRender: the same peak drawn by the GL back end in an offscreen window, timing only the
// CPU side of Render (scene walk, batching, uploads and GL calls; the frame is not waited for).
// Arguments 0 and 1 as above; argument 2: unarmed, with the camera lifted over the whole arena, so
// every person and car is in view (the worst case for the draw side). Counters: mean and p95 (ms);
// threadCpuMs and cpuQ1Ms, the rendering thread's CPU time in Render, mean and first quartile (steadier
// than meanMs on a busy machine);
// walkMs, the scene walk alone (culling and batching, no GL); the draw calls, batches, instances,
// triangles (outlines not counted) and UI commands of the last frame. With VX_BENCH_PICTURE=FILE it
// writes the last frame as a PNG, to check that a renderer change keeps the picture.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/launch_options.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/platform.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image_file.h"
#include "engine/render/renderer.h"
#include "engine/render/sdl_platform.h"
#include "engine/render/ui_draw_list.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/settings_store.h"
#include "engine/tween/tween_manager.h"
#include "game/core/core_manager.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/health/health_controller.h"
#include "game/enemies/people/human_ai.h"
#include "game/enemies/waves/wave_spawner.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/weapon_controller.h"

namespace {

using Clock = std::chrono::steady_clock;
using Vortanix::WaveLogic::WaveSpawner;

double Since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

/// This thread's CPU time (ms): on a shared machine it leaves out the time the thread waited for a core.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double ResidentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

/// Start and end marks around the listeners a service connects to a phase when it is made.
struct Bracket {
    Clock::time_point start;
    double total = 0;
    engine::Connection before, after;
    template <class MakeService>
    void Around(engine::Event<>& phase, MakeService make) {
        before = phase.Connect([this] { start = Clock::now(); });
        make();
        after = phase.Connect([this] { total += Since(start); });
    }
};

struct WavePeak {
    std::filesystem::path data = std::filesystem::temp_directory_path() / "vx-waves-bench";
    std::unique_ptr<engine::World> world;
    std::unique_ptr<engine::Platform> platform;
    Bracket physics, crowd, tweens;
    WaveSpawner* spawner = nullptr;
    int lastSent = -1;
    /// The longest frame while the wave builds up: the frames that spawn a mini-wave.
    double longestBuildUpFrame = 0;
    double lastSentAt = 0;
    engine::ScopedConnection sent;

    WavePeak(bool gl, bool armed) {
        engine::Log::SetConsoleEnabled(std::getenv("VX_BENCH_LOG") != nullptr);
        engine::Paths::SetAssetsFolder(VX_BENCH_ASSETS);
        std::filesystem::remove_all(data);
        engine::Paths::SetDataFolder(data.string());
        engine::Random::SetSeed(7);
        world = std::make_unique<engine::World>();
        world->Service<engine::AssetDatabase>();
        // The main scene waits on its start screen; the benchmark starts its game as --autostart does.
        world->Service<engine::LaunchOptions>().values["autostart"] = "true";
        world->Service<engine::input::InputSystem>().SetScreenSize({1080, 1920});
        physics.Around(world->PhysicsSimulationPhase, [&] { world->Service<engine::physics::PhysicsWorld>(); });
        crowd.Around(world->TweenPhase, [&] { world->Service<engine::navigation::NavMesh>(); });
        tweens.Around(world->TweenPhase, [&] { world->Service<engine::tween::TweenManager>(); });
        if (gl) {
            engine::PlatformOptions po;
            po.vsync = false;
            platform = engine::Platform::Create("sdl", po);
            if (!platform || !platform->Start(*world)) platform.reset();
        }
        auto& store = world->Service<engine::SettingsStore>();
        store.SetInt("game_level", 2);  // level 3
        store.SetInt("WaveIndex", 5);   // its last wave
        world->Service<engine::SceneManager>().LoadSceneNow(1);  // main
        for (int i = 0; i < 10 && !Started(); ++i) world->Frame(1.0 / 60);
        // The navigation service was made before the scene (to bracket the crowd's update), so it built
        // its mesh when the main scene loaded, before the level manager put the arena in (the game makes
        // it later, with the arena there). Built again now, or no unit is ever on a mesh: no crowd work,
        // and the cars, handed to an AI that waits for a mesh, stop and block the rest of the drive-in.
        world->Service<engine::navigation::NavMesh>().Rebuild();
        spawner = WaveSpawner::Exists() ? WaveSpawner::Instance() : nullptr;
        if (spawner)
            sent = spawner->MiniWaveSent.Connect([this](int i) {
                lastSent = i;
                lastSentAt = world->GetTime().GameTimeExact();
            });
        ArmTheCar(armed);
        PlayToThePeak();
    }
    ~WavePeak() {
        platform.reset();
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }

    bool Started() const {
        auto* core = Managers::CoreManager::Exists() ? Managers::CoreManager::Instance() : nullptr;
        return core && core->IsGameStarted();
    }

    void ArmTheCar(bool armed) {
        auto* player = Vortanix::PlayerController::Instance();
        if (!player) return;
        if (auto* health = player->Health()) health->health = 1e9f, health->FactorHealth(1);
        world->Frame(1.0 / 60);  // after the player's first frame, which switches the weapons off
        if (!armed) return;
        if (auto* rig = player->RCarController())
            for (Vortanix::WeaponType type : rig->activeGuns) rig->WeaponControllers[type]->SetWeaponActive(true);
    }

    /// Sends every mini-wave, then lets the last one walk in.
    void PlayToThePeak() {
        if (!spawner) return;
        const int minis = static_cast<int>(spawner->waveData->waves.back().miniWave.size());
        for (int frame = 0; frame < 60 * 60 && lastSent < minis - 1; ++frame) {
            const auto t0 = Clock::now();
            world->Frame(1.0 / 60);
            longestBuildUpFrame = std::max(longestBuildUpFrame, Since(t0));
            if (lastSent >= 0 && world->GetTime().GameTimeExact() - lastSentAt > 1.5) OpenGate();
        }
        for (int i = 0; i < 150; ++i) world->Frame(1.0 / 60);
    }

    void OpenGate() {
        int killed = 0;
        for (Vortanix::Enemy* e : spawner->ActiveEnemies()) {
            if (killed == 3) break;
            if (e->IsDead() || e->miniWaveIndex != lastSent || e->enemyType != Vortanix::EnemyType::Human) continue;
            e->Health()->Kill();
            ++killed;
        }
        lastSentAt = world->GetTime().GameTimeExact();
    }

    void Count(benchmark::State& state) const {
        int people = 0, cars = 0;
        for (auto* e : world->FindAll<Vortanix::Enemy>()) {
            if (e->IsDead()) continue;
            (e->enemyType == Vortanix::EnemyType::Car ? cars : people) += 1;
        }
        int walkingIn = 0;
        for (auto* ai : world->FindAll<Vortanix::HumanAI>()) walkingIn += ai->movingDummy && !ai->IsDead();
        state.counters["walkingIn"] = walkingIn;
        state.counters["people"] = people;
        state.counters["cars"] = cars;
        state.counters["rssMB"] = ResidentMegabytes();
        state.counters["spawnFrameMaxMs"] = longestBuildUpFrame;
    }
};

void Summarise(benchmark::State& state, std::vector<double>& frames) {
    std::vector<double> sorted = frames;
    std::sort(sorted.begin(), sorted.end());
    state.counters["meanMs"] = std::accumulate(frames.begin(), frames.end(), 0.0) / static_cast<double>(frames.size());
    state.counters["p95Ms"] = sorted[static_cast<std::size_t>(0.95 * static_cast<double>(sorted.size() - 1))];
}

void BM_WavePeakFrame(benchmark::State& state) {
    WavePeak peak(false, state.range(0) != 0);
    auto renderer = engine::render::Renderer::CreateNull();
    peak.physics.total = peak.crowd.total = peak.tweens.total = 0;
    double render = 0;
    std::vector<double> frames;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        peak.world->Frame(1.0 / 60);
        const auto r0 = Clock::now();
        renderer->Render(*peak.world, {1080, 1920});
        render += Since(r0);
        frames.push_back(Since(t0));
    }
    Summarise(state, frames);
    const double n = static_cast<double>(frames.size());
    state.counters["physicsMs"] = peak.physics.total / n;
    state.counters["crowdMs"] = peak.crowd.total / n;
    state.counters["tweensMs"] = peak.tweens.total / n;
    state.counters["nullRenderMs"] = render / n;
    const double mean = std::accumulate(frames.begin(), frames.end(), 0.0) / n;
    state.counters["hooksMs"] = mean - (peak.physics.total + peak.crowd.total + peak.tweens.total + render) / n;
    peak.Count(state);
}
BENCHMARK(BM_WavePeakFrame)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMillisecond);

/// Lifts the main camera (after the brain has placed it) so the whole arena, every person and car of
/// the peak, is in view: the worst case for the draw side, where culling saves nothing.
void ViewTheWholeArena(engine::World& world) {
    if (auto* cam = engine::render::Camera::Main(world)) cam->GetTransform().SetPositionAndRotation(
            {0, 80, -1}, engine::math::LookRotation(engine::Vec3(0, -80, 1)));
}

void BM_WavePeakGlRender(benchmark::State& state) {
    WavePeak peak(true, state.range(0) == 1);
    const bool overview = state.range(0) == 2;
    auto* sdl = dynamic_cast<engine::render::SdlPlatform*>(peak.platform.get());
    if (!sdl || !sdl->GetRenderer()) {
        state.SkipWithError("no GL window (set SDL_VIDEODRIVER=offscreen)");
        return;
    }
    std::vector<double> frames;
    engine::render::FrameBuilder walk;  // the scene walk alone, on a builder of its own
    engine::render::FrameData walked;
    double walkMs = 0, cpuMs = 0;
    std::vector<double> cpuFrames;
    for (auto _ : state) {
        peak.world->Frame(1.0 / 60);
        if (overview) ViewTheWholeArena(*peak.world);
        const auto t0 = Clock::now();
        const double c0 = ThreadCpuMs();
        sdl->GetRenderer()->Render(*peak.world, sdl->DrawableSize());
        frames.push_back(Since(t0));
        cpuFrames.push_back(ThreadCpuMs() - c0);
        cpuMs += cpuFrames.back();
        state.PauseTiming();
        peak.platform->EndFrame(*peak.world);  // swap outside the measure
        const auto w0 = Clock::now();
        walk.Build(*peak.world, sdl->DrawableSize(), walked);
        walkMs += Since(w0);
        state.ResumeTiming();
    }
    Summarise(state, frames);
    if (const char* png = std::getenv("VX_BENCH_PICTURE")) {  // the peak frame, to compare renderer changes
        const int w = static_cast<int>(sdl->DrawableSize().x), h = static_cast<int>(sdl->DrawableSize().y);
        if (overview) ViewTheWholeArena(*peak.world);
        sdl->GetRenderer()->Render(*peak.world, sdl->DrawableSize());
        engine::render::WritePng(png, w, h, sdl->GetRenderer()->ReadPixels(w, h), true);
    }
    const auto& stats = sdl->GetRenderer()->Stats();
    const auto& last = sdl->GetRenderer()->LastFrame();
    state.counters["walkMs"] = walkMs / static_cast<double>(frames.size());
    state.counters["threadCpuMs"] = cpuMs / static_cast<double>(frames.size());
    std::sort(cpuFrames.begin(), cpuFrames.end());
    state.counters["cpuQ1Ms"] = cpuFrames[cpuFrames.size() / 4];
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["triangles"] = stats.triangles;
    state.counters["batches"] = static_cast<double>(last.opaque.size() + last.transparent.size());
    state.counters["uiCommands"] = last.ui ? static_cast<double>(last.ui->commands.size()) : 0;
    peak.Count(state);
}
BENCHMARK(BM_WavePeakGlRender)->Arg(0)->Arg(1)->Arg(2)->Iterations(120)->Unit(benchmark::kMillisecond);

}  // namespace
