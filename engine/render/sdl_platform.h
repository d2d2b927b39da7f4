#pragma once
#include <map>
#include <memory>

#include "engine/core/platform.h"
#include "engine/core/math.h"

struct SDL_Window;
union SDL_Event;

namespace engine::render {

class GlRenderer;
class SdlRumble;

/// The window back end ("sdl"): an SDL2 window in portrait with an OpenGL 3.3 core context (or an
/// OpenGL ES 3.0 one with PlatformOptions::glEs; an error line names both sides when the driver has
/// not the one asked for), its mouse (left button = finger 0), touch (fingers 1 and up) and key
/// events fed to the world's InputSystem, the GL renderer drawing each frame, and screenshots. Works with SDL's offscreen
/// video driver (no X server) and under Xvfb.
class SdlPlatform : public Platform {
public:
    explicit SdlPlatform(const PlatformOptions& options);
    ~SdlPlatform() override;

    bool Start(World& world) override;
    bool PumpEvents(World& world) override;
    void EndFrame(World& world) override;
    void Finish(World& world) override;
    bool Paused() const override { return _paused; }
    /// True when the driver accepted a swap interval of 1 and reports it (X servers without it, like
    /// Xvfb, refuse); never with SDL's offscreen driver, which claims it but does not wait.
    bool VsyncInEffect() const override { return _vsync; }

    /// Drawable size in pixels (larger than the window on high-DPI screens).
    Vec2 DrawableSize() const;
    GlRenderer* GetRenderer() const { return _renderer.get(); }
    /// Reads back the frame just drawn and writes it as a PNG. False after an error line.
    bool SaveScreenshot(const std::string& path) const;

private:
    void Handle(World& world, const SDL_Event& e);
    Vec2 ToPixels(float windowX, float windowY) const;
    void Shutdown();

    PlatformOptions _options;
    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    std::unique_ptr<GlRenderer> _renderer;
    std::unique_ptr<SdlRumble> _rumble;
    bool _paused = false;
    bool _vsync = false;
    bool _mouseDown = false;
    bool _screenshotTaken = false;
    bool _sdlStarted = false;
    std::map<long long, int> _touchFingers;  // SDL finger id -> our finger index
};

}  // namespace engine::render
