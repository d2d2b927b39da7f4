#include <gtest/gtest.h>

#include <SDL.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/core/platform.h"
#include "engine/render/camera.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image_file.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/sdl_platform.h"
#include "engine/render/texture.h"
#include "engine/render/spline.h"
#include "engine/render/spline_ribbon.h"
#include "engine/render/ui_draw_list.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace engine::render;

namespace {

struct Rgb {
    int r, g, b;
};
Rgb At(const std::vector<std::uint8_t>& px, int w, int x, int yFromTop) {
    const std::uint8_t* p = &px[(static_cast<std::size_t>(yFromTop) * w + x) * 4];
    return {p[0], p[1], p[2]};
}

// A red box ahead of a camera with a blue background, a green box up and to the right (+x, +y), and a
// white UI square in the lower left corner: the picture shows colours, handedness, row order and UI.
TEST(ScreenshotTest, OffscreenFrameShowsSceneAndUiWherePlaced) {
#if defined(__SANITIZE_ADDRESS__)
    // The system's GL driver keeps a few allocations past its unloading, where the leak checker can
    // neither name nor suppress them; what this test allocates is not checked for leaks.
    __lsan::ScopedDisabler driverAllocations;
#endif
    vxtest::TestWorld tw;
    vxtest::TempFolder dir;
    auto file = (dir.Path() / "shot.png").string();
    PlatformOptions options;
    options.width = 90;
    options.height = 160;
    options.screenshotPath = file;
    auto platform = Platform::Create("sdl", options);
    ASSERT_TRUE(platform);
    if (!platform->Start(tw.world)) GTEST_SKIP() << "no GL context on this machine: " << SDL_GetError();

    auto& camObject = tw.Create("Main Camera");
    camObject.SetTag("MainCamera");
    auto* cam = camObject.AddComponent<Camera>();
    cam->backgroundColor = {0, 0, 1, 1};
    camObject.GetTransform().SetPosition({0, 0, -6});
    auto red = std::make_shared<Material>("Red");
    red->SetColor("_BaseColor", Color::Red());
    red->SetColor("_EmissionColor", Color(0.3f, 0, 0));
    auto* box = tw.CreateWith<MeshRenderer>("Red box");
    box->SetSharedMaterial(red);
    auto green = std::make_shared<Material>("Green");
    green->SetColor("_BaseColor", Color::Green());
    green->SetColor("_EmissionColor", Color(0, 0.3f, 0));
    auto* corner = tw.CreateWith<MeshRenderer>("Green box");
    corner->SetSharedMaterial(green);
    corner->GetTransform().SetPosition({1.6f, 3.f, 0});
    corner->size = Vec3(0.8f);

    auto& ui = tw.world.Service<UiDrawList>();
    Color w = Color::White();
    UiVertex quad[6] = {{{0, 0}, {0, 0}, w}, {{12, 0}, {1, 0}, w}, {{12, 12}, {1, 1}, w},
                        {{0, 0}, {0, 0}, w}, {{12, 12}, {1, 1}, w}, {{0, 12}, {0, 1}, w}};
    ui.Add(nullptr, quad, 6);

    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(platform->PumpEvents(tw.world));
        tw.Step();
        platform->EndFrame(tw.world);
    }
    platform->Finish(tw.world);

    int width = 0, height = 0;
    auto px = ReadImageFile(file, width, height);
    ASSERT_EQ(width, 90);
    ASSERT_EQ(height, 160);
    Rgb centre = At(px, width, 45, 80);
    EXPECT_GT(centre.r, 120);
    EXPECT_LT(centre.g, 40);
    EXPECT_LT(centre.b, 40);
    Rgb background = At(px, width, 80, 140);
    EXPECT_EQ(background.r, 0);
    EXPECT_EQ(background.g, 0);
    EXPECT_EQ(background.b, 255);
    Vec3 greenAt = cam->WorldToScreenPoint({1.6f, 3.f, 0});
    ASSERT_GT(greenAt.x, 45);  // right of centre, above it
    ASSERT_GT(greenAt.y, 80);
    Rgb g = At(px, width, static_cast<int>(greenAt.x), height - 1 - static_cast<int>(greenAt.y));
    EXPECT_GT(g.g, 120);
    EXPECT_LT(g.r, 40);
    Rgb white = At(px, width, 4, height - 4);  // lower left
    EXPECT_EQ(white.r, 255);
    EXPECT_EQ(white.g, 255);
    EXPECT_EQ(white.b, 255);
}

// A ribbon facing the camera, red at its left end and green at its right: the points' colours reach
// the pixels through the vertex colours, and the ribbon faces the way its normals say.
TEST(ScreenshotTest, RibbonIsDrawnInItsPointsColours) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // as above
#endif
    vxtest::TestWorld tw;
    vxtest::TempFolder dir;
    auto file = (dir.Path() / "ribbon.png").string();
    PlatformOptions options;
    options.width = 90;
    options.height = 160;
    options.screenshotPath = file;
    auto platform = Platform::Create("sdl", options);
    ASSERT_TRUE(platform);
    if (!platform->Start(tw.world)) GTEST_SKIP() << "no GL context on this machine: " << SDL_GetError();

    auto& camObject = tw.Create("Main Camera");
    camObject.SetTag("MainCamera");
    auto* cam = camObject.AddComponent<Camera>();
    cam->backgroundColor = {0, 0, 1, 1};
    camObject.GetTransform().SetPosition({0, 0, -6});
    auto& trail = tw.Create("Trail");
    auto* spline = trail.AddComponent<Spline>();
    for (float x : {-1.5f, 1.5f}) {
        SplinePoint p;
        p.position = {x, 0, 0};
        p.normal = {0, 0, -1};
        p.color = x < 0 ? Color::Red() : Color::Green();
        spline->AddPoint(p);
    }
    trail.AddComponent<SplineRibbon>()->width = 1;

    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(platform->PumpEvents(tw.world));
        tw.Step();
        platform->EndFrame(tw.world);
    }
    platform->Finish(tw.world);

    int width = 0, height = 0;
    auto px = ReadImageFile(file, width, height);
    ASSERT_EQ(width, 90);
    auto pixel = [&](Vec3 world) {
        Vec3 at = cam->WorldToScreenPoint(world);
        return At(px, width, static_cast<int>(at.x), height - 1 - static_cast<int>(at.y));
    };
    const Rgb left = pixel({-1.3f, 0, 0}), right = pixel({1.3f, 0, 0}), middle = pixel({0, 0, 0});
    EXPECT_GT(left.r, left.g + 60);
    EXPECT_LT(left.b, 40);
    EXPECT_GT(right.g, right.r + 60);
    EXPECT_LT(right.b, 40);
    EXPECT_GT(middle.r, 30);  // blended halfway
    EXPECT_GT(middle.g, 30);
}

// Untextured batches of flat meshes go through the plain lit program, which takes each triangle's
// normal from its last corner; the same scene with a white texture of its own goes through the full
// one. Turned, stretched and emissive shapes with outlines must come out alike in both.
TEST(ScreenshotTest, PlainLitProgramDrawsWhatTheTexturedOneDraws) {
#if defined(__SANITIZE_ADDRESS__)
    __lsan::ScopedDisabler driverAllocations;  // as above
#endif
    vxtest::TestWorld tw;
    PlatformOptions options;
    options.width = 120;
    options.height = 160;
    auto platform = Platform::Create("sdl", options);
    ASSERT_TRUE(platform);
    if (!platform->Start(tw.world)) GTEST_SKIP() << "no GL context on this machine: " << SDL_GetError();
    auto* sdl = dynamic_cast<SdlPlatform*>(platform.get());
    ASSERT_TRUE(sdl && sdl->GetRenderer());

    auto& camObject = tw.Create("Main Camera");
    camObject.SetTag("MainCamera");
    camObject.AddComponent<Camera>()->backgroundColor = {0.2f, 0.2f, 0.3f, 1};
    camObject.GetTransform().SetPosition({0, 2, -7});
    camObject.GetTransform().SetRotation(math::LookRotation(Vec3(0, -2, 7)));
    auto material = std::make_shared<Material>("Shape");
    material->SetColor("_BaseColor", Color(0.9f, 0.5f, 0.2f));
    material->SetColor("_EmissionColor", Color(0.1f, 0, 0.2f));
    material->SetColor("_OutlineColor", Color(0.05f, 0.05f, 0.1f));
    material->SetFloat("_OutlineWidth", 12);
    // mesh, position, Euler angles, size
    const std::tuple<const char*, Vec3, Vec3, Vec3> shapes[] = {
        {"box", {-1.4f, 0, 0}, {30, 40, 10}, {1, 2, 0.6f}},
        {"sphere", {1.3f, 0.5f, 0}, {0, 20, 0}, {1.4f, 1, 1}},
        {"cylinder", {0, -1.2f, 1}, {70, 0, 30}, {0.8f, 1.5f, 0.8f}}};
    for (const auto& [mesh, at, angles, size] : shapes) {
        auto* r = tw.CreateWith<MeshRenderer>(mesh);
        r->mesh = mesh;
        r->segments = 8;
        r->size = size;
        r->SetSharedMaterial(material);
        r->GetTransform().SetPositionAndRotation(at, math::FromEuler(angles));
    }
    auto draw = [&] {
        sdl->GetRenderer()->Render(tw.world, sdl->DrawableSize());
        return sdl->GetRenderer()->ReadPixels(options.width, options.height);
    };
    const auto plain = draw();
    material->SetTexture("_BaseMap", std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>{255, 255, 255, 255}));
    const auto textured = draw();
    platform->Finish(tw.world);

    ASSERT_EQ(plain.size(), textured.size());
    int unlike = 0, shape = 0;
    for (std::size_t i = 0; i < plain.size(); i += 4) {
        int most = 0;
        for (int c = 0; c < 3; ++c) most = std::max(most, std::abs(plain[i + c] - textured[i + c]));
        unlike += most > 2;
        shape += plain[i] != 51 || plain[i + 2] != 77;  // not the background
    }
    EXPECT_GT(shape, 2000);  // the shapes fill a good part of the picture
    EXPECT_LE(unlike, 4) << "of " << plain.size() / 4 << " pixels";
}

}  // namespace
