#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/type_registry.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_scene.h"
#include "engine/render/texture.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace engine::render;

namespace {

TEST(MaterialTest, OwnMaterialIsACopyMadeOnceAndDrawnInsteadOfTheSharedOne) {
    vxtest::TestWorld tw;
    auto shared = std::make_shared<Material>("Car");
    shared->SetColor("_BaseColor", Color::Red());
    auto* a = tw.CreateWith<MeshRenderer>("A");
    auto* b = tw.CreateWith<MeshRenderer>("B");
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    auto own = a->GetMaterial();
    EXPECT_NE(own, shared);
    EXPECT_EQ(a->GetMaterial(), own);  // made on the first request only
    EXPECT_EQ(own->GetBaseColor(), Color::Red());
    own->SetColor("_EmissionColor", Color::White());
    EXPECT_EQ(shared->GetColor("_EmissionColor"), Color::Black());
    EXPECT_EQ(a->SharedMaterial(), shared);
    EXPECT_EQ(a->DrawMaterial(0), own);
    EXPECT_EQ(b->DrawMaterial(0), shared);
    a->SetSharedMaterial(std::make_shared<Material>("Other"));  // a new shared material drops the copy
    EXPECT_NE(a->DrawMaterial(0), own);
}

TEST(MaterialTest, UnknownPropertiesAreWarnedAboutByNameAndIgnored) {
    vxtest::TestWorld tw;
    Material m("Body");
    m.SetFloat("_Glossiness", 0.5f);
    EXPECT_TRUE(tw.log->HasContaining(LogLevel::Warning, "\"_Glossiness\""));
    EXPECT_FALSE(m.HasProperty("_Glossiness"));
    m.SetColor("_OutlineWidth", Color::Red());  // wrong kind
    EXPECT_FLOAT_EQ(m.GetFloat("_OutlineWidth"), 0);
    m.SetFloat("_ZWrite", 0);  // ints and floats convert
    EXPECT_EQ(m.GetInt("_ZWrite"), 0);
}

// Each shader has its own properties and defaults; a value set lands on its own property only.
TEST(MaterialTest, EachShaderKeepsItsOwnPropertiesAndDefaults) {
    vxtest::TestWorld tw;
    Material lit("Lit", "Lit"), particles("Smoke", "Particles");
    EXPECT_EQ(lit.GetInt("_SrcBlend"), 1);
    EXPECT_EQ(particles.GetInt("_SrcBlend"), 5);
    EXPECT_EQ(particles.GetInt("_ZWrite"), 0);
    EXPECT_FALSE(particles.HasProperty("_EmissionColor"));
    EXPECT_EQ(particles.GetVector("_EmissionColor"), Vec4(0));  // unknown names read as zero
    particles.SetColor("_EmissionColor", Color::Red());
    EXPECT_TRUE(tw.log->HasContaining(LogLevel::Warning, "\"_EmissionColor\""));

    const Color blue{0, 0, 1, 1};
    lit.SetColor("_OutlineColor", blue);
    lit.SetFloat("_OutlineWidth", 3);
    EXPECT_EQ(lit.GetColor("_OutlineColor"), blue);
    EXPECT_EQ(lit.GetColor("_EmissionColor"), Color::Black());
    EXPECT_EQ(lit.GetBaseColor(), Color::White());
    EXPECT_FLOAT_EQ(lit.GetFloat("_OutlineWidth"), 3);
    EXPECT_FLOAT_EQ(lit.GetFloat("_Cutoff"), 0.5f);
    EXPECT_EQ(lit.Clone()->GetColor("_OutlineColor"), blue);
}

TEST(MaterialTest, OpaqueAndBlendedStatesFollowFactorsKeywordsAndQueue) {
    Material m;
    EXPECT_FALSE(m.IsBlended());
    EXPECT_EQ(m.RenderQueue(), 2000);
    m.SetInt("_SrcBlend", 5);
    m.SetInt("_DstBlend", 10);
    m.EnableKeyword("_ALPHABLEND_ON");
    m.renderQueue = 3000;
    EXPECT_TRUE(m.IsBlended());
    EXPECT_EQ(m.RenderQueue(), 3000);
    m.SetInt("_SrcBlend", 1);
    m.SetInt("_DstBlend", 0);
    m.DisableKeyword("_ALPHABLEND_ON");
    m.renderQueue = -1;
    EXPECT_FALSE(m.IsBlended());
    EXPECT_FALSE(m.IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_EQ(m.RenderQueue(), 2000);
}

TEST(MaterialTest, SceneFieldsSetPropertiesOnTheRenderersOwnCopy) {
    vxtest::TestWorld tw;
    auto& o = tw.Create("Crate");
    o.SetActive(false);  // fields first, hooks on activation, as scene loading does
    auto* r = o.AddComponent<MeshRenderer>();
    nlohmann::json fields = {{"mesh", "sphere"},
                             {"size", {2, 2, 2}},
                             {"properties", {{"_BaseColor", "#FF000080"}, {"_OutlineWidth", 4}, {"_Bogus", 1},
                                             {"_BaseMap", "textures/does_not_exist.png"}}}};
    TypeRegistry::ReadFields(*TypeRegistry::Find("MeshRenderer"), r, fields, FieldContext{});
    o.SetActive(true);
    auto m = r->DrawMaterial(0);
    EXPECT_NE(m, tw.world.Service<RenderScene>().DefaultMaterial());
    EXPECT_NEAR(m->GetBaseColor().a, 128 / 255.f, 1e-4f);
    EXPECT_FLOAT_EQ(m->GetFloat("_OutlineWidth"), 4);
    EXPECT_EQ(m->GetTexture("_BaseMap"), Texture::Missing());
    EXPECT_TRUE(tw.log->HasContaining(LogLevel::Warning, "\"_Bogus\""));
    EXPECT_TRUE(tw.log->HasContaining(LogLevel::Warning, "does_not_exist.png"));
    EXPECT_EQ(r->GetMesh()->Name(), "sphere");
}

TEST(MaterialTest, MaterialFileReadsShaderKeywordsQueueAndProperties) {
    vxtest::TestWorld tw;
    vxtest::TempFolder dir;
    auto path = (dir.Path() / "glass.json").string();
    std::ofstream(path) << R"({"type": "Material", "shader": "Lit", "renderQueue": 3000,
        "keywords": ["_ALPHABLEND_ON"], "properties": {"_BaseColor": [0.2, 0.4, 1, 0.5], "_SrcBlend": 5, "_DstBlend": 10}})";
    auto m = LoadMaterialFile(path, nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Name(), "glass");
    EXPECT_EQ(m->RenderQueue(), 3000);
    EXPECT_TRUE(m->IsKeywordEnabled("_ALPHABLEND_ON"));
    EXPECT_EQ(m->GetBaseColor(), Color(0.2f, 0.4f, 1, 0.5f));
    EXPECT_TRUE(m->IsBlended());
    EXPECT_EQ(LoadMaterialFile((dir.Path() / "none.json").string(), nullptr), nullptr);
    EXPECT_TRUE(tw.log->HasContaining(LogLevel::Error, "none.json"));
}

// A name or shader of the wrong kind was thrown out of the reader (and the asset database then lost the
// whole material); now it is a warning and the default.
TEST(MaterialTest, MaterialFileMembersOfTheWrongKindKeepTheirDefaults) {
    vxtest::TestWorld tw;
    vxtest::TempFolder dir;
    auto path = (dir.Path() / "odd.json").string();
    std::ofstream(path) << R"({"name": 7, "shader": ["Lit"], "renderQueue": 2450})";
    auto m = LoadMaterialFile(path, nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Name(), "odd");
    EXPECT_EQ(m->Shader(), "Lit");
    EXPECT_EQ(m->RenderQueue(), 2450);
    EXPECT_TRUE(tw.log->HasContaining(LogLevel::Warning, "\"name\" is not a text"));
    EXPECT_TRUE(tw.log->HasContaining(LogLevel::Warning, "\"shader\" is not a text"));
}

}  // namespace
