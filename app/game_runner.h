#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "app/app_options.h"
#include "app/frame_limiter.h"
#include "app/input_recorder.h"

namespace engine {
class Platform;
class World;
}  // namespace engine
namespace Vortanix::Bot {
class AutoPlayer;
class SessionLog;
}  // namespace Vortanix::Bot

namespace vxapp {

/// Runs the game as the options say: sets up the world, loads the first scene and drives frames.
///
/// Headless (--headless, or no display: no DISPLAY, WAYLAND_DISPLAY or SDL_VIDEODRIVER) frames run on the
/// simulated clock, 1/60 s each, as fast as they can; without --frames or --seconds such a run stops
/// after kDefaultHeadlessFrames. Before each such frame the driver waits for the world's PendingWork
/// (a remote fetch, up to its own timeout), so an answer arrives at the same frame however fast the
/// network is. With a display the "sdl" window back end runs frames on the real clock, holding it while
/// the window is paused, until --frames, --seconds, the window closes or a quit request; where vsync is
/// not in effect the loop sleeps to keep to the project's targetFrameRate. A window that cannot start
/// falls back to headless with a warning. With SDL's offscreen driver (SDL_VIDEODRIVER=offscreen:
/// frames rendered with no screen, unpaced) the window back end runs on the simulated clock like a
/// headless run, so its frames and screenshots are repeatable.
class GameRunner {
public:
    static constexpr double kHeadlessFrame = 1.0 / 60.0;
    static constexpr std::int64_t kDefaultHeadlessFrames = 600;
    /// Frame rate of a window without vsync when project.json has no valid targetFrameRate.
    static constexpr double kDefaultTargetFrameRate = 60;

    explicit GameRunner(const AppOptions& options);
    ~GameRunner();
    GameRunner(const GameRunner&) = delete;
    GameRunner& operator=(const GameRunner&) = delete;

    /// Sets up and runs the frames. Answers 0 after a normal run, 2 for an unknown --scene (nothing ran).
    int Run();
    /// After Run: writes the --report summary when one was asked for (the world is still alive, so
    /// report writers can read it). Answers 0, or 1 after an error line when it could not be written.
    int WriteReportIfAsked();

private:
    /// Build index of the start scene; -1 after an error line listing the build scenes.
    int StartSceneIndex();
    void StartPlatform();
    /// project.json's targetFrameRate (frames per second, 1..1000); the default after an error line
    /// when it is not such a number, and silently when it is absent.
    double TargetFrameRate() const;
    /// --gl, else project.json's glProfile ("core" or "es"); "core" when absent, and after an error line
    /// for any other value.
    std::string GlProfile() const;
    /// The audio output: an SDL device for a window on a screen, or where SDL_AUDIODRIVER names a
    /// driver; none (silent, nothing opened) otherwise. The report gets "audio": output and plays by name.
    void StartAudio();
    void Loop();
    /// One pass of the loop; false when the run should end.
    bool Tick(std::chrono::steady_clock::time_point& last);
    bool LimitReached() const;
    void WaitForPendingWork();
    /// --autoplay and --sessions: the scripted player and the record of sessions it is judged by.
    void StartAutoplay();

    const AppOptions& _options;
    std::unique_ptr<engine::World> _world;
    std::unique_ptr<engine::Platform> _platform;
    std::optional<FrameLimiter> _limiter;  ///< a real-clock window without vsync
    std::unique_ptr<Vortanix::Bot::SessionLog> _sessions;
    std::unique_ptr<Vortanix::Bot::AutoPlayer> _autoPlayer;
    std::unique_ptr<InputRecorder> _recorder;
    std::int64_t _frames = 0;
    std::int64_t _frameLimit = -1;  ///< -1: none
    double _realSeconds = 0;
    bool _simulatedClock = true;
    bool _audioPaused = false;
};

/// Whether a display (or an explicit SDL video driver) is there to open a window on.
bool HasDisplay();

}  // namespace vxapp
