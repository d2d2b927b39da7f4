#include "engine/render/sdl_platform.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image_file.h"
#include "engine/render/render_scene.h"
#include "engine/render/sdl_rumble.h"
#include "engine/assets/asset_database.h"

namespace engine::render {

namespace {
const char* VideoDriver() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "none";
}

const bool kRegistered = Platform::Register("sdl", [](const PlatformOptions& o) -> std::unique_ptr<Platform> {
    return std::make_unique<SdlPlatform>(o);
});
}  // namespace

SdlPlatform::SdlPlatform(const PlatformOptions& options) : _options(options) { (void)kRegistered; }

SdlPlatform::~SdlPlatform() { Shutdown(); }

void SdlPlatform::Shutdown() {
    _rumble.reset();
    if (_renderer && _context) SDL_GL_MakeCurrent(_window, _context);
    _renderer.reset();
    if (_context) SDL_GL_DeleteContext(_context);
    _context = nullptr;
    if (_window) SDL_DestroyWindow(_window);
    _window = nullptr;
    if (_sdlStarted) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        // The last user of SDL also frees its global state (hints, the EGL loader), which the
        // sanitizer build otherwise reports as leaked.
        if (SDL_WasInit(0) == 0) SDL_Quit();
    }
    _sdlStarted = false;
}

bool SdlPlatform::Start(World& world) {
    // Mouse events made up from touches would double every finger; touches are read directly.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Android's back button arrives as the key "AC Back" instead of closing the app; the game decides.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        Log::Error(std::string("The window system could not start: ") + SDL_GetError());
        return false;
    }
    _sdlStarted = true;
    const char* asked = _options.glEs ? "OpenGL ES 3.0" : "OpenGL 3.3 core";
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, _options.glEs ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        _options.glEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    int w = _options.width > 0 ? _options.width : 540, h = _options.height > 0 ? _options.height : 960;
    _window = SDL_CreateWindow("Vortanix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN);
    if (!_window) {
        Log::Error(fmt::format("The window could not be created: asked for an {} context through the '{}' video "
                               "driver, found: {}",
                               asked, VideoDriver(), SDL_GetError()));
        Shutdown();
        return false;
    }
    _context = SDL_GL_CreateContext(_window);
    if (!_context) {
        Log::Error(fmt::format("No {} context: the '{}' video driver answered: {}", asked, VideoDriver(),
                               SDL_GetError()));
        Shutdown();
        return false;
    }
    SDL_GL_MakeCurrent(_window, _context);
    // A driver may hand out another kind of context than the one asked for (desktop GL for ES, or an
    // older version): the shaders would not build, so say what was found instead.
    const bool esFound = !epoxy_is_desktop_gl();
    const int version = epoxy_gl_version();
    if (esFound != _options.glEs || version < (_options.glEs ? 30 : 33)) {
        const auto* found = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        Log::Error(fmt::format("No {} context: the '{}' video driver gave {}", asked, VideoDriver(),
                               found ? found : "an unknown version"));
        Shutdown();
        return false;
    }
    // Vsync is a wish that some drivers refuse; without it the app paces the loop itself.
    if (_options.vsync) {
        // The offscreen driver accepts an interval of 1 but has no display to wait for.
        const bool offscreen = std::string(VideoDriver()) == "offscreen";
        _vsync = SDL_GL_SetSwapInterval(1) == 0 && SDL_GL_GetSwapInterval() == 1 && !offscreen;
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    _renderer = std::make_unique<GlRenderer>();
    if (!_renderer->Ok()) {
        Shutdown();
        return false;
    }
    world.Service<RenderScene>();
    world.Service<input::InputSystem>().SetScreenSize(DrawableSize());
    // Offscreen runs (screenshots, tests) have no player holding a device, and looking for one starts
    // SDL's device threads for nothing.
    if (std::string(VideoDriver()) != "offscreen")
        _rumble = std::make_unique<SdlRumble>(
            world, ReadRumbleTable(world.Service<AssetDatabase>().FullPath("data/haptics/rumble.json")));
    return true;
}

Vec2 SdlPlatform::DrawableSize() const {
    int w = 0, h = 0;
    if (_window) SDL_GL_GetDrawableSize(_window, &w, &h);
    return {static_cast<float>(std::max(w, 1)), static_cast<float>(std::max(h, 1))};
}

Vec2 SdlPlatform::ToPixels(float x, float y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(_window, &ww, &wh);
    Vec2 d = DrawableSize();
    float sx = d.x / std::max(ww, 1), sy = d.y / std::max(wh, 1);
    // SDL counts rows from the top; our screen space starts at the bottom.
    return {x * sx, d.y - y * sy};
}

void SdlPlatform::Handle(World& world, const SDL_Event& e) {
    auto& input = world.Service<input::InputSystem>();
    Vec2 size = DrawableSize();
    switch (e.type) {
        case SDL_WINDOWEVENT:
            // The clock holds while the focus is away; the game hears of the loss (and the return) at
            // the next frame that runs.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                _paused = true;
                input.InjectFocus(false);
            }
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                _paused = false;
                input.InjectFocus(true);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID && !_mouseDown) {
                _mouseDown = true;
                input.InjectFingerDown(0, ToPixels(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (_mouseDown && e.motion.which != SDL_TOUCH_MOUSEID)
                input.InjectFingerMove(0, ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && _mouseDown) {
                _mouseDown = false;
                input.InjectFingerUp(0);
            }
            break;
        case SDL_FINGERDOWN: {
            int index = 1;
            for (;; ++index) {
                bool used = false;
                for (auto& [id, i] : _touchFingers) used |= i == index;
                if (!used) break;
            }
            _touchFingers[static_cast<long long>(e.tfinger.fingerId)] = index;
            input.InjectFingerDown(index, {e.tfinger.x * size.x, (1 - e.tfinger.y) * size.y});
            break;
        }
        case SDL_FINGERMOTION: {
            auto it = _touchFingers.find(static_cast<long long>(e.tfinger.fingerId));
            if (it != _touchFingers.end())
                input.InjectFingerMove(it->second, {e.tfinger.x * size.x, (1 - e.tfinger.y) * size.y});
            break;
        }
        case SDL_FINGERUP: {
            auto it = _touchFingers.find(static_cast<long long>(e.tfinger.fingerId));
            if (it != _touchFingers.end()) {
                input.InjectFingerUp(it->second);
                _touchFingers.erase(it);
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (!e.key.repeat) input.InjectKey(SDL_GetKeyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
            break;
        default:
            break;
    }
}

bool SdlPlatform::PumpEvents(World& world) {
    if (!_window) return false;
    SDL_Event e;
    bool open = true;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) open = false;
        Handle(world, e);
    }
    world.Service<input::InputSystem>().SetScreenSize(DrawableSize());
    return open;
}

void SdlPlatform::EndFrame(World& world) {
    if (!_renderer) return;
    _renderer->Render(world, DrawableSize());
    if (!_options.screenshotPath.empty() && !_screenshotTaken && _options.screenshotFrame >= 0 &&
        world.GetTime().FrameCount() == _options.screenshotFrame) {
        SaveScreenshot(_options.screenshotPath);
        _screenshotTaken = true;
    }
    SDL_GL_SwapWindow(_window);
}

void SdlPlatform::Finish(World& world) {
    if (!_renderer || _options.screenshotPath.empty() || _screenshotTaken) return;
    // The last frame is already on screen; drawing the same state again gives the same picture
    // without reading back every frame just in case it is the last.
    _renderer->Render(world, DrawableSize());
    SaveScreenshot(_options.screenshotPath);
    _screenshotTaken = true;
}

bool SdlPlatform::SaveScreenshot(const std::string& path) const {
    if (!_renderer) return false;
    Vec2 size = DrawableSize();
    int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    bool ok = WritePng(path, w, h, _renderer->ReadPixels(w, h), true);
    if (ok) Log::Info("Screenshot written to " + path);
    return ok;
}

}  // namespace engine::render
