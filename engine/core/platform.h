#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class World;

/// What the app asks of a platform back end.
struct PlatformOptions {
    int width = 540;    ///< window size in screen coordinates (portrait by default)
    int height = 960;
    std::string screenshotPath;         ///< empty: none
    std::int64_t screenshotFrame = -1;  ///< frame to capture; -1: the last frame
    bool vsync = true;
    bool glEs = false;  ///< an OpenGL ES 3.0 context (what phones have) instead of desktop OpenGL 3.3 core
};

/// A window (or no window) that feeds input into a world and shows its frames. The null platform (no
/// window, no rendering) is what headless runs and tests use.
class Platform {
public:
    virtual ~Platform() = default;
    /// Prepares the world (input size, render services). False after an error line when it cannot start.
    virtual bool Start(World& world) = 0;
    /// Moves window events into the world's input; false when the user closed the window.
    virtual bool PumpEvents(World& world) = 0;
    /// Called after each frame (presenting, screenshots).
    virtual void EndFrame(World& world) {}
    /// Called once after the last frame (a "last frame" screenshot is taken here).
    virtual void Finish(World& world) {}
    /// Whether the simulation should hold its clock (the window lost focus).
    virtual bool Paused() const { return false; }
    /// Whether presenting a frame waits for the display (vsync), which paces the loop by itself.
    virtual bool VsyncInEffect() const { return false; }

    using Factory = std::function<std::unique_ptr<Platform>(const PlatformOptions&)>;
    /// Window back ends register themselves by name ("sdl"); the app picks one.
    static bool Register(const std::string& name, Factory factory);
    /// Null when no back end of that name is linked.
    static std::unique_ptr<Platform> Create(const std::string& name, const PlatformOptions& options);
};

}  // namespace engine
