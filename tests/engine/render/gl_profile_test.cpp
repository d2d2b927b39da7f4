#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <optional>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/core/platform.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sdl_platform.h"
#include "engine/render/ui_draw_list.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace engine::render;

namespace {

constexpr int kWidth = 90, kHeight = 160;

// One frame that goes through every program: lit boxes (one with an outline), a blob shadow, a
// translucent box and a UI quad. Empty when the context asked for is not available here.
std::optional<std::vector<std::uint8_t>> RenderFrame(bool es, std::string& why) {
    vxtest::TestWorld tw;
    PlatformOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.glEs = es;
    auto platform = Platform::Create("sdl", options);
    if (!platform || !platform->Start(tw.world)) {
        why = std::string(SDL_GetError());
        return std::nullopt;
    }
    auto* sdl = static_cast<SdlPlatform*>(platform.get());
    EXPECT_EQ(sdl->GetRenderer()->IsEs(), es);

    auto& camObject = tw.Create("Main Camera");
    camObject.SetTag("MainCamera");
    auto* cam = camObject.AddComponent<Camera>();
    cam->backgroundColor = {0.2f, 0.3f, 0.8f, 1};
    camObject.GetTransform().SetPosition({0, 2, -6});
    camObject.GetTransform().SetRotation(glm::angleAxis(glm::radians(15.f), Vec3(1, 0, 0)));
    auto red = std::make_shared<Material>("Red");
    red->SetColor("_BaseColor", Color::Red());
    red->SetColor("_OutlineColor", Color::Black());
    red->SetFloat("_OutlineWidth", 6);
    auto* box = tw.CreateWith<MeshRenderer>("Red box");
    box->SetSharedMaterial(red);
    box->GetTransform().SetRotation(glm::angleAxis(glm::radians(30.f), Vec3(0, 1, 0)));
    box->Owner().AddComponent<BlobShadow>()->radius = 1.2f;
    auto glass = std::make_shared<Material>("Glass");
    glass->SetColor("_BaseColor", Color(0.2f, 1, 0.4f, 0.5f));
    glass->EnableKeyword("_ALPHABLEND_ON");
    auto* pane = tw.CreateWith<MeshRenderer>("Glass box");
    pane->SetSharedMaterial(glass);
    pane->GetTransform().SetPosition({1.2f, 1.5f, -1});

    Color w(1, 1, 1, 0.7f);
    UiVertex quad[6] = {{{0, 0}, {0, 0}, w}, {{20, 0}, {1, 0}, w}, {{20, 20}, {1, 1}, w},
                        {{0, 0}, {0, 0}, w}, {{20, 20}, {1, 1}, w}, {{0, 20}, {0, 1}, w}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(platform->PumpEvents(tw.world));
        tw.world.Service<UiDrawList>().Add(nullptr, quad, 6);
        tw.Step();
        platform->EndFrame(tw.world);
    }
    EXPECT_EQ(tw.ErrorCount(), 0);
    // The frame drawn last is in the front buffer after the swap; draw it once more to read it back.
    sdl->GetRenderer()->Render(tw.world, sdl->DrawableSize());
    return sdl->GetRenderer()->ReadPixels(kWidth, kHeight);
}

// Phones have OpenGL ES 3.0: the same frame through an ES context matches the desktop one, pixel by
// pixel within rounding.
TEST(GlProfileTest, EsContextDrawsTheSameFrameAsDesktopGl) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // the GL driver's own allocations outlive its unloading
#endif
    std::string why;
    auto desktop = RenderFrame(false, why);
    if (!desktop) GTEST_SKIP() << "no OpenGL 3.3 core context on this machine: " << why;
    auto es = RenderFrame(true, why);
    if (!es) GTEST_SKIP() << "no OpenGL ES 3.0 context on this machine: " << why;
    ASSERT_EQ(desktop->size(), es->size());
    int worst = 0, differing = 0;
    for (std::size_t i = 0; i < desktop->size(); i += 4)
        for (int c = 0; c < 3; ++c) {
            int d = std::abs(int((*desktop)[i + c]) - int((*es)[i + c]));
            worst = std::max(worst, d);
            differing += d > 0;
        }
    EXPECT_LE(worst, 3) << differing << " channel values differ";
    // The frame is not empty: the box, its outline and the background are all there.
    auto count = [&](auto pred) {
        int n = 0;
        for (std::size_t i = 0; i < es->size(); i += 4) n += pred(&(*es)[i]);
        return n;
    };
    EXPECT_GT(count([](const std::uint8_t* p) { return p[0] > 150 && p[1] < 60; }), 200) << "red box";
    EXPECT_GT(count([](const std::uint8_t* p) { return p[0] < 20 && p[1] < 20 && p[2] < 20; }), 20) << "outline";
}

// A video driver without GL: starting fails with a line that says what was asked for and what the
// driver gave instead.
TEST(GlProfileTest, DriverWithoutGlNamesWhatWasAskedFor) {
    const char* before = std::getenv("SDL_VIDEODRIVER");
    const std::string saved = before ? before : "";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    vxtest::TestWorld tw;
    PlatformOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.glEs = true;
    auto platform = Platform::Create("sdl", options);
    ASSERT_TRUE(platform);
    const bool started = platform->Start(tw.world);
    platform.reset();
    if (before)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
    if (started) GTEST_SKIP() << "this SDL's dummy driver has GL";
    EXPECT_TRUE(tw.log->HasContaining(LogLevel::Error, "asked for an OpenGL ES 3.0 context through the 'dummy' video "
                                                         "driver, found: "));
}

}  // namespace
