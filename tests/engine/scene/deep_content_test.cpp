#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/object_tree.h"
#include "engine/scene/scene_manager.h"
#include "tests/engine/scene/scene_test_types.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace scenetest;

namespace {

/// An assets folder of files the test writes, with the fixtures' project settings.
class GeneratedAssets {
public:
    GeneratedAssets() : _previous(Paths::AssetsFolder()) {
        std::filesystem::create_directories(_dir.Path() / "scenes");
        std::filesystem::create_directories(_dir.Path() / "templates");
        std::filesystem::copy_file(std::string(VX_FIXTURES) + "/content/project.json", _dir.Path() / "project.json");
        Paths::SetAssetsFolder(_dir.Path().string());
    }
    ~GeneratedAssets() { Paths::SetAssetsFolder(_previous); }

    void Write(const std::string& path, const std::string& text) const { std::ofstream(_dir.Path() / path) << text; }

private:
    vxtest::TempFolder _dir;
    std::string _previous;
};

/// Objects "n0" > "n1" > ... nested `depth` deep; `innermost` (JSON members) goes into the deepest one.
std::string Chain(int depth, const std::string& innermost = R"("name": "end")") {
    std::string text;
    for (int i = 0; i + 1 < depth; ++i) text += R"({"name": "n)" + std::to_string(i) + R"(", "children": [)";
    text += "{" + innermost + "}";
    for (int i = 0; i + 1 < depth; ++i) text += "]}";
    return text;
}

std::string Repeat(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

int DepthOf(const SceneObject& o) {
    int depth = 0;
    for (const Transform* t = o.GetTransform().Parent(); t; t = t->Parent()) ++depth;
    return depth;
}

/// How far down the first children go below `o`.
int FirstChildDepth(const SceneObject& o) {
    int depth = 0;
    for (const Transform* t = &o.GetTransform(); t->ChildCount() > 0; t = t->Child(0)) ++depth;
    return depth;
}

class DeepContentTest : public ::testing::Test {
protected:
    GeneratedAssets assets;
    vxtest::TestWorld tw;
    SceneManager& scenes = tw.world.Service<SceneManager>();
};

// A 20,000-deep file used to crash the game (and cost memory growing with the square of its depth).
// Now what lies below the limit is left out with one error line naming the place.
TEST_F(DeepContentTest, ObjectsBelowTheDepthLimitAreLeftOutWithAnErrorAndTheRestLoads) {
    static_assert(ObjectTree::kMaxDepth == 256);
    const std::string cut = Repeat("/children/0", 256) + ": objects nest deeper than 256 levels; this one and its "
                                                         "children are left out";
    assets.Write("scenes/deep.json", R"({"objects": [)" + Chain(20000) + R"(, {"name": "After"}]})");
    Scene* scene = scenes.LoadScenePathNow("scenes/deep.json");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(tw.HasError("scenes/deep.json: /objects/0" + cut));
    EXPECT_EQ(tw.ErrorCount(), 1);
    EXPECT_EQ(scene->ObjectCount(), 257u);
    ASSERT_NE(scene->Find("n255"), nullptr);
    EXPECT_EQ(DepthOf(*scene->Find("n255")), 255);
    EXPECT_EQ(scene->Find("n256"), nullptr);
    EXPECT_NE(scene->Find("After"), nullptr);

    tw.log->Clear();
    assets.Write("templates/deep.json", Chain(20000));
    SceneObject* copy = Instantiate(tw.world, TemplateRef{"templates/deep.json"}, Vec3(0), Quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(tw.HasError("templates/deep.json: " + cut));
    EXPECT_EQ(tw.ErrorCount(), 1);
    EXPECT_EQ(FirstChildDepth(*copy), 255);
    tw.Step();
    scenes.LoadScenePathNow("scenes/deep.json");  // replacing the deep scene tears it down
    tw.Step();
}

// A template's own depth is within the limit, but where it is placed adds to it.
TEST_F(DeepContentTest, APlacedTemplateCountsTowardTheDepthOfWhereItIsPlaced) {
    assets.Write("templates/tall.json", Chain(200));
    assets.Write("scenes/placed.json",
                 R"({"objects": [)" + Chain(100, R"("name": "low", "children": [{"template": "templates/tall.json"}])") +
                     R"(, {"name": "Near", "children": [{"template": "templates/tall.json", "name": "Tall"}]}]})");
    Scene* scene = scenes.LoadScenePathNow("scenes/placed.json");
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(tw.HasError("scenes/placed.json: /objects/0" + Repeat("/children/0", 100) +
                            "/template: template 'templates/tall.json' placed here would nest objects deeper than "
                            "256 levels; it is left out"));
    EXPECT_EQ(tw.ErrorCount(), 1);
    EXPECT_EQ(scene->Find("low")->GetTransform().ChildCount(), 0u);
    ASSERT_NE(scene->Find("Tall"), nullptr);
    EXPECT_EQ(scene->Find("Tall")->GetTransform().Parent(), &scene->Find("Near")->GetTransform());
}

// Templates whose root is another placed template add no depth, so their nesting has its own bound.
TEST_F(DeepContentTest, TemplatesPlacedInsideOneAnotherTooDeepAreRefused) {
    for (int i = 0; i < 300; ++i)
        assets.Write("templates/c" + std::to_string(i) + ".json",
                     R"({"template": "templates/c)" + std::to_string(i + 1) + R"(.json"})");
    assets.Write("templates/c300.json", R"({"name": "end"})");
    EXPECT_EQ(Instantiate(tw.world, TemplateRef{"templates/c0.json"}, Vec3(0), Quat(1, 0, 0, 0)), nullptr);
    EXPECT_TRUE(tw.HasError("templates/c256.json: /: templates are placed inside one another more than 256 deep"));
    tw.Step();  // the game goes on

    // A shorter chain still places, though its files took part in the refused one.
    tw.log->Clear();
    SceneObject* end = Instantiate(tw.world, TemplateRef{"templates/c200.json"}, Vec3(0), Quat(1, 0, 0, 0));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->Name(), "end");
    EXPECT_EQ(tw.ErrorCount(), 0);
}

}  // namespace
