#include "app/game_runner.h"

#include <cstdlib>
#include <thread>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/run_report.h"
#include "engine/assets/asset_database.h"
#include "engine/audio/audio_service.h"
#include "engine/core/launch_options.h"
#include "engine/core/log.h"
#include "engine/core/pending_work.h"
#include "engine/core/platform.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/world.h"
#include "engine/input/input_script.h"
#include "engine/input/input_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/settings_store.h"
#include "game/bot/auto_player.h"
#include "game/core/save_keys.h"
#include "game/bot/autoplay_settings.h"
#include "game/bot/session_log.h"

namespace vxapp {

using Clock = std::chrono::steady_clock;

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}

GameRunner::GameRunner(const AppOptions& options) : _options(options) {}

GameRunner::~GameRunner() {
    // The back end may hold world services (renderer, input feeders): it goes first.
    _platform.reset();
    _recorder.reset();
    _autoPlayer.reset();
    _sessions.reset();
    _world.reset();
}

int GameRunner::Run() {
    const auto started = Clock::now();
    if (_options.seed) engine::Random::SetSeed(*_options.seed);
    _world = std::make_unique<engine::World>();
    _world->Service<engine::LaunchOptions>().values = _options.given;
    _world->Service<engine::AssetDatabase>();  // reads project.json: layers, tags and the build list

    const int sceneIndex = StartSceneIndex();
    if (sceneIndex < 0) return 2;

    auto& input = _world->Service<engine::input::InputSystem>();
    input.SetScreenSize({static_cast<float>(_options.screenWidth), static_cast<float>(_options.screenHeight)});
    StartPlatform();  // before the scene, so its components find the render services

    // The level counter the core manager reads at start: counted from 0 in the store, from 1 on screen.
    if (_options.level) _world->Service<engine::SettingsStore>().SetInt(
            Managers::SaveKeys::GameLevel.name, *_options.level - 1);

    auto& scenes = _world->Service<engine::SceneManager>();
    if (scenes.SceneCountInBuild() == 0)
        engine::Log::Error("project.json: /buildScenes: no scene to start with");
    else
        scenes.LoadSceneNow(sceneIndex);
    if (!_options.recordInput.empty()) _recorder = std::make_unique<InputRecorder>(*_world, _options.recordInput);
    if (!_options.inputScript.empty()) engine::input::PlayInputScript(*_world, _options.inputScript);
    StartAutoplay();

    Loop();
    if (_platform) _platform->Finish(*_world);

    _realSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    return 0;
}

int GameRunner::WriteReportIfAsked() {
    if (_options.report.empty() || !_world) return 0;
    return WriteReport(BuildReport(*_world, _frames, _realSeconds), _options.report) ? 0 : 1;
}

int GameRunner::StartSceneIndex() {
    if (_options.scene.empty()) return 0;
    const auto& project = _world->Service<engine::AssetDatabase>().Project();
    const int index = project.SceneIndex(_options.scene);
    if (index >= 0) return index;
    std::string names;
    for (int i = 0; i < static_cast<int>(project.buildScenes.size()); ++i)
        names += (i ? ", " : "") + project.SceneName(i);
    engine::Log::Error(fmt::format("Unknown scene '{}'; the build scenes are: {}", _options.scene,
                                   names.empty() ? "(none)" : names));
    return -1;
}

void GameRunner::StartPlatform() {
    const bool windowed = !_options.headless && HasDisplay();
    if (windowed) {
        engine::PlatformOptions po;
        if (_options.screenGiven) {
            po.width = _options.screenWidth;
            po.height = _options.screenHeight;
        }
        po.screenshotPath = _options.screenshot;
        po.screenshotFrame = _options.screenshotFrame.value_or(-1);
        po.glEs = GlProfile() == "es";
        _platform = engine::Platform::Create("sdl", po);
        if (!_platform) {
            engine::Log::Warning("No window back end is linked; running headless");
        } else if (!_platform->Start(*_world)) {
            engine::Log::Warning("The window could not start; running headless");
            _platform.reset();
        }
    } else if (!_options.headless) {
        engine::Log::Info("No display; running headless");
    }
    if (!_platform && !_options.screenshot.empty())
        engine::Log::Warning("--screenshot needs a window (or SDL_VIDEODRIVER=offscreen); no screenshot is written");

    const char* driver = std::getenv("SDL_VIDEODRIVER");
    _simulatedClock = !_platform || (driver && std::string(driver) == "offscreen");
    _world->GetTime().SetTargetFrameRate(static_cast<int>(TargetFrameRate() + 0.5));
    const double frameRate = _world->GetTime().TargetFrameRate();
    if (_platform && !_simulatedClock && !_platform->VsyncInEffect()) {
        _limiter.emplace(frameRate);
        engine::Log::Info(fmt::format("Vsync is not in effect; frames are paced to {} per second", frameRate));
    }
    StartAudio();
    if (_options.frames)
        _frameLimit = *_options.frames;
    else if (_simulatedClock && !_options.seconds && !_options.sessions)
        _frameLimit = kDefaultHeadlessFrames;
}

void GameRunner::StartAudio() {
    auto& audio = _world->Service<engine::audio::AudioService>();
    _world->reportWriters.push_back([&audio](nlohmann::json& report) {
        report["audio"] = {{"output", audio.CurrentOutput() == engine::audio::AudioService::Output::Device ? "device"
                                                                                                       : "none"},
                           {"plays", audio.PlayCounts()}};
    });
    // Headless runs and the offscreen driver's screenshot runs stay silent and open nothing, unless
    // SDL_AUDIODRIVER names a driver: SDL's file-writing one ("disk") records a run's sound.
    const char* asked = std::getenv("SDL_AUDIODRIVER");
    const char* video = std::getenv("SDL_VIDEODRIVER");
    const bool realWindow = _platform && !(video && std::string(video) == "offscreen");
    if (!realWindow && !(asked && *asked)) return;
    // On the simulated clock each frame's samples are handed over after it, so the sound keeps to game time.
    audio.Start(engine::audio::AudioService::Output::Device, _simulatedClock);
}

std::string GameRunner::GlProfile() const {
    if (!_options.gl.empty()) return _options.gl;
    const auto& raw = _world->Service<engine::AssetDatabase>().Project().raw;
    if (!raw.is_object() || !raw.contains("glProfile")) return "core";
    const auto& value = raw["glProfile"];
    if (value == "core" || value == "es") return value.get<std::string>();
    engine::Log::Error(fmt::format("project.json: /glProfile: {} is neither \"core\" nor \"es\"; using core",
                                   value.dump()));
    return "core";
}

double GameRunner::TargetFrameRate() const {
    const auto& raw = _world->Service<engine::AssetDatabase>().Project().raw;
    if (!raw.is_object() || !raw.contains("targetFrameRate")) return kDefaultTargetFrameRate;
    const auto& value = raw["targetFrameRate"];
    if (value.is_number() && value.get<double>() >= 1 && value.get<double>() <= 1000) return value.get<double>();
    engine::Log::Error(fmt::format("project.json: /targetFrameRate: {} is not a number of frames per second "
                                   "from 1 to 1000; using {}",
                                   value.dump(), kDefaultTargetFrameRate));
    return kDefaultTargetFrameRate;
}

void GameRunner::StartAutoplay() {
    if (!_options.autoplay && !_options.sessions) return;
    _sessions = std::make_unique<Vortanix::Bot::SessionLog>(*_world);
    if (!_options.autoplay) return;
    constexpr const char* kSettings = "data/bot/autoplay.json";
    auto settings = _world->Service<engine::AssetDatabase>().Load<Vortanix::Bot::AutoplaySettings>(kSettings);
    if (!settings) engine::Log::Error(std::string(kSettings) + ": the scripted player plays with its defaults");
    _autoPlayer = std::make_unique<Vortanix::Bot::AutoPlayer>(
        *_world, settings ? *settings : Vortanix::Bot::AutoplaySettings{}, _options.seed.value_or(0));
    Vortanix::Bot::SessionLog* log = _sessions.get();
    _world->reportWriters.push_back([log](nlohmann::json& report) {
        nlohmann::json sessions = nlohmann::json::array();
        for (const auto& s : log->Sessions()) sessions.push_back(s.ToJson());
        report["bot"] = {{"sessions", sessions}};
    });
}

void GameRunner::WaitForPendingWork() {
    if (auto* work = _world->FindService<engine::PendingWork>()) work->WaitUntilIdle();
}

bool GameRunner::LimitReached() const {
    if (_frameLimit >= 0 && _frames >= _frameLimit) return true;
    // A hair below, so that 1/60 s frames summing to 9.9999999 still end a 10 s run at frame 600.
    if (_options.seconds && _world->GetTime().GameTimeExact() >= *_options.seconds - 1e-9) return true;
    if (_options.sessions && _sessions && _sessions->EndedSessions() >= *_options.sessions) return true;
    return _world->QuitRequested();
}

void GameRunner::Loop() {
    auto last = Clock::now();
    while (!LimitReached()) {
        bool goOn = true;
        try {
            goOn = Tick(last);
        } catch (const std::exception& e) {
            // Modules keep their faults inside the frame; should one escape, the frame is lost, not the game.
            engine::Log::Error(std::string("Frame ") + std::to_string(_frames + 1) + " failed: " + e.what());
            ++_frames;
        }
        if (!goOn) break;
    }
}

bool GameRunner::Tick(Clock::time_point& last) {
    if (_sessions) _sessions->Update();
    if (!_platform) {
        WaitForPendingWork();
        ++_frames;
        _world->Frame(kHeadlessFrame);
        return true;
    }
    if (!_platform->PumpEvents(*_world)) return false;  // the window was closed
    auto now = Clock::now();
    if (_platform->Paused() != _audioPaused) {
        // Away from the app nothing is heard; the sound goes on where it was on return.
        _audioPaused = _platform->Paused();
        _world->Service<engine::audio::AudioService>().SetPaused(_audioPaused);
    }
    if (_platform->Paused()) {
        // The clock holds: the time spent paused never reaches the game.
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return true;
    }
    if (_simulatedClock) WaitForPendingWork();
    const double delta = _simulatedClock ? kHeadlessFrame : std::chrono::duration<double>(now - last).count();
    last = now;
    ++_frames;
    _world->Frame(delta);
    _platform->EndFrame(*_world);
    if (_limiter) {
        // The game may lower its target at run time (adaptive quality on a slow device).
        const double target = _world->GetTime().TargetFrameRate();
        if (target != _limiter->FrameRate()) {
            _limiter->SetFrameRate(target);
            engine::Log::Info(fmt::format("Frames are now paced to {} per second", target));
        }
        _limiter->Wait();
    }
    return true;
}

}  // namespace vxapp
