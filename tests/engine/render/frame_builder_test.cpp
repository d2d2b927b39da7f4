#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/input/input_system.h"
#include "engine/render/blob_shadow.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_quality.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/render/ui_draw_list.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace engine::render;

namespace {

struct FrameFixture : ::testing::Test {
    vxtest::TestWorld tw;
    std::unique_ptr<Renderer> renderer = Renderer::CreateNull();
    std::shared_ptr<Material> shared = std::make_shared<Material>("Shared");
    void SetUp() override {
        auto& cam = tw.Create("Main Camera");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>();
        cam.GetTransform().SetPosition({0, 0, -10});
    }
    MeshRenderer* Box(Vec3 at, std::shared_ptr<Material> m) {
        auto* r = tw.CreateWith<MeshRenderer>("Box");
        r->GetTransform().SetPosition(at);
        r->SetSharedMaterial(std::move(m));
        return r;
    }
    const FrameStats& Render() {
        renderer->Render(tw.world, {540, 960});
        return renderer->Stats();
    }
};

TEST_F(FrameFixture, RenderersSharingMeshAndMaterialAreOneInstancedDraw) {
    for (int i = 0; i < 100; ++i) Box({float(i % 10) * 0.5f - 2.5f, float(i / 10) * 0.5f - 2.5f, 0}, shared);
    EXPECT_EQ(Render().drawCalls, 1);
    EXPECT_EQ(Render().instances, 100);
    EXPECT_EQ(renderer->LastFrame().opaque.size(), 1u);

    shared->SetFloat("_OutlineWidth", 4);  // the outline is a second pass of the same batch
    EXPECT_EQ(Render().drawCalls, 2);
    auto* odd = Box({0, 0, 0}, shared);
    // Its own copy with other colours and outline width stays in the batch, the colours per instance.
    auto own = odd->GetMaterial();
    own->SetBaseColor({1, 0, 0, 1});
    own->SetColor("_EmissionColor", {0, 0.5f, 0, 1});
    own->SetColor("_OutlineColor", {0, 0, 1, 1});
    own->SetFloat("_OutlineWidth", 7);
    EXPECT_EQ(Render().drawCalls, 2);
    const InstanceData& last = renderer->LastFrame().opaque[0]->instances.back();
    EXPECT_EQ(last.tint, Vec4(1, 0, 0, 1));
    EXPECT_EQ(last.emission, Vec4(0, 0.5f, 0, 7));
    EXPECT_EQ(last.outlineColor, Vec4(0, 0, 1, 1));
    EXPECT_EQ(renderer->LastFrame().opaque[0]->instances.front().emission, Vec4(0, 0, 0, 4));
    // What changes how it draws breaks it out: no outline, alpha test, a texture, blending.
    own->SetFloat("_OutlineWidth", 0);
    EXPECT_EQ(Render().drawCalls, 3);
    own->SetFloat("_OutlineWidth", 4);
    own->EnableKeyword("_ALPHATEST_ON");
    EXPECT_EQ(Render().drawCalls, 4);
    own->DisableKeyword("_ALPHATEST_ON");
    own->SetTexture("_BaseMap", Texture::Missing());
    EXPECT_EQ(Render().drawCalls, 4);
    own->SetTexture("_BaseMap", nullptr);
    EXPECT_EQ(Render().drawCalls, 2);
    auto glass = Box({1, 0, 0}, shared)->GetMaterial();
    glass->EnableKeyword("_ALPHABLEND_ON");
    EXPECT_EQ(Render().drawCalls, 4);
    odd->Owner().SetActive(false);
    EXPECT_EQ(Render().drawCalls, 4);
    EXPECT_EQ(Render().instances, 101);
}

TEST_F(FrameFixture, RoundMeshesOfTheSameSidesAreSharedAndDrawnInstanced) {
    for (int sides : {10, 10, 10, 6}) {
        auto& post = tw.Create("Post");
        post.SetActive(false);  // set up at activation, with its fields as set here
        auto* r = post.AddComponent<MeshRenderer>();
        r->mesh = "cylinder";
        r->segments = sides;
        post.SetActive(true);
        r->SetSharedMaterial(shared);
    }
    EXPECT_EQ(Render().drawCalls, 2);
    EXPECT_EQ(renderer->LastFrame().opaque[0]->instances.size() + renderer->LastFrame().opaque[1]->instances.size(), 4u);
}

TEST_F(FrameFixture, WhatLiesOutsideTheViewIsNotDrawn) {
    // The camera at z = -10 looks along +z with a 60 degree field: at z = 0 the view spans about
    // ±5.8 up and down and ±3.2 across at this aspect.
    Box({0, 0, 0}, shared);
    Box({0, 0, -20}, shared);           // behind the camera
    Box({40, 0, 0}, shared)->Owner().AddComponent<BlobShadow>();  // far to the right, with its shadow
    Box({0, -40, 0}, shared);  // below
    auto* edge = Box({3.6f, 0, 0}, shared);  // centre outside, its side inside
    edge->size = {1.2f, 1, 1};
    Box({0, 0, 1100}, shared);  // beyond the far plane
    auto* big = Box({0, 0, 1200}, shared);  // centred beyond it too, but long enough to reach into the view
    big->size = {1, 1, 600};
    EXPECT_EQ(Render().instances, 3);
    EXPECT_TRUE(renderer->LastFrame().shadows.empty());
}

TEST_F(FrameFixture, BlendedBatchesDrawAfterOpaqueFarthestFirst) {
    auto glassA = std::make_shared<Material>("A"), glassB = std::make_shared<Material>("B");
    for (auto& g : {glassA, glassB}) {
        g->SetInt("_SrcBlend", 5);
        g->SetInt("_DstBlend", 10);
        g->renderQueue = 3000;
    }
    Box({0, 0, 0}, shared);
    Box({0, 0, 2}, glassA);
    Box({0, 0, 20}, glassB);
    Render();
    const auto& f = renderer->LastFrame();
    ASSERT_EQ(f.transparent.size(), 2u);
    EXPECT_EQ(f.transparent[0]->material, glassB);
    EXPECT_EQ(f.transparent[1]->material, glassA);
}

TEST_F(FrameFixture, ParticlesShadowsAndUiAddTheirOwnDraws) {
    Box({0, 0, 0}, shared)->Owner().AddComponent<BlobShadow>();
    Box({3, 0, 0}, shared)->Owner().AddComponent<BlobShadow>();
    auto* ps = tw.CreateWith<ParticleSystem>("Fx");
    ps->Stop(true);
    ps->Emit(25);
    auto& ui = tw.world.Service<UiDrawList>();
    UiVertex tri[3] = {{{0, 0}, {0, 0}, Color::White()}, {{10, 0}, {1, 0}, Color::White()}, {{0, 10}, {0, 1}, Color::White()}};
    ui.Add(nullptr, tri, 3);
    ui.Add(nullptr, tri, 3);  // same texture: merged
    EXPECT_EQ(ui.commands.size(), 1u);
    const auto& s = Render();
    EXPECT_EQ(s.drawCalls, 1 + 1 + 1 + 1);  // boxes, shadows, particles, UI
    EXPECT_EQ(s.particles, 25);
    EXPECT_EQ(renderer->LastFrame().shadows.size(), 2u);
    EXPECT_EQ(renderer->LastFrame().particles[0].vertices.size(), 25u * 6);
}

}  // namespace

TEST_F(FrameFixture, TheQualityLevelInForceDecidesShadowsOutlinesAndParticleRates) {
    tw.world.Service<AssetDatabase>();  // the project's levels: Low, Medium, High
    shared->SetFloat("_OutlineWidth", 4);
    Box({0, 0, 0}, shared);
    tw.CreateWith<BlobShadow>("Shadow");
    auto* smoke = tw.CreateWith<ParticleSystem>("Smoke");
    smoke->rateOverTime = 100;
    smoke->startLifetime = 10;
    auto& quality = tw.world.Service<RenderQuality>();
    EXPECT_EQ(quality.LevelName(), "High");  // the project's default

    struct Case {
        int level;
        bool shadows, outlines;
        int particlesPerSecond;
    };
    for (const Case& c : {Case{2, true, true, 100}, Case{1, true, false, 75}, Case{0, false, false, 50}}) {
        ASSERT_TRUE(quality.SetLevel(c.level));
        smoke->Clear();
        tw.StepSeconds(1);
        Render();
        const FrameData& f = renderer->LastFrame();
        EXPECT_EQ(f.shadows.size(), c.shadows ? 1u : 0u) << c.level;
        EXPECT_EQ(f.outlines, c.outlines) << c.level;
        EXPECT_EQ(Render().drawCalls, 1 + (c.outlines ? 1 : 0) + (c.shadows ? 1 : 0) + 1) << c.level;
        EXPECT_NEAR(smoke->ParticleCount(), c.particlesPerSecond, 2) << c.level;
    }
    EXPECT_FALSE(quality.SetLevel(3));
    EXPECT_TRUE(tw.HasError("Quality level 3 does not exist (the project has 3); the quality stays as it is"));
    EXPECT_EQ(quality.Level(), 0);
}
