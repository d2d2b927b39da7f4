/*
 * Checks how scenes from the build list are opened, replaced, added, reloaded and closed.
 * LoadSceneNow acts at once, whereas LoadScene and LoadSceneAdded record a request that is carried
 * out at the end of the frame, so those tests call Step before looking at the result. Switcher
 * makes such a request from inside a hook, to show that the objects of the new scene do not appear
 * while the frame's hooks are still running. Objects named F1, S1 and T1 tell which of the three
 * scenes is open.
 */
#include <gtest/gtest.h>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/scene_manager.h"
#include "tests/engine/scene/scene_test_types.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace scenetest;

namespace {

class SceneManagerTest : public ::testing::Test {
protected:
    FixtureAssets assets;
    vxtest::TestWorld tw;
    SceneManager& scenes = tw.world.Service<SceneManager>();
};

/// Asks for a scene change from inside a hook and notes what it saw in the same frame.
struct Switcher : Component {
    // Must be set before the first frame, since OnFrame uses it without a check.
    SceneManager* scenes = nullptr;
    // Both flags start as true, so the test's checks for false also fail if a hook never ran.
    bool secondSeenInFrame = true;
    bool secondSeenAfterFrame = true;
    bool asked = false;
    void OnFrame() override {
        // Asks just once; a second request would load the scene again and overwrite what the first
        // frame saw.
        if (asked) return;
        asked = true;
        scenes->LoadScene(1);
        secondSeenInFrame = GetWorld().FindObject("S1") != nullptr;
    }
    void OnAfterFrame() override { secondSeenAfterFrame = GetWorld().FindObject("S1") != nullptr; }
};

TEST_F(SceneManagerTest, SingleLoadReplacesOpenScenesButKeepsMarkedObjects) {
    std::vector<std::string> loaded, unloading;
    auto c1 = scenes.SceneLoaded.Connect([&](Scene* s) { loaded.push_back(s->Name()); });
    auto c2 = scenes.SceneUnloading.Connect([&](Scene* s) { unloading.push_back(s->Name()); });
    EXPECT_EQ(scenes.SceneCountInBuild(), 3);
    ASSERT_NE(scenes.LoadSceneNow(0), nullptr);
    EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 0);
    SceneObject& kept = tw.Create("Kept");
    tw.world.KeepAcrossLoads(kept);
    // The Ref turns false when its object is destroyed, which shows the moment the old scene goes.
    Ref<SceneObject> f1(tw.world.FindObject("F1"));
    ASSERT_TRUE(f1);
    // Lets time pass in the first scene, so the near-zero time since load checked below must come
    // from a reset.
    tw.Step(3);
    scenes.LoadScene("second");
    EXPECT_TRUE(f1);  // nothing happens before the end of the frame
    tw.Step();
    EXPECT_FALSE(f1);
    EXPECT_NE(tw.world.FindObject("S1"), nullptr);
    EXPECT_NE(tw.world.FindObject("Kept"), nullptr);
    EXPECT_EQ(scenes.ActiveScene()->Name(), "second");
    EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 1);
    EXPECT_EQ(scenes.OpenScene(0), nullptr);
    EXPECT_LT(tw.world.GetTime().TimeSinceSceneLoad(), 0.001f);
    EXPECT_EQ(loaded, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(unloading, (std::vector<std::string>{"first"}));
}

TEST_F(SceneManagerTest, AddedLoadCompletesAtTheEndOfTheFrameAndUnloadsByIndex) {
    ASSERT_NE(scenes.LoadSceneNow(0), nullptr);
    auto op = scenes.LoadSceneAdded(2);
    Scene* completed = nullptr;
    // Connecting after the request is early enough, because the load does not complete until the
    // frame ends.
    auto c = op->Completed.Connect([&](Scene* s) { completed = s; });
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(op->Progress(), 0.f);
    tw.Step();
    ASSERT_TRUE(op->IsDone());
    EXPECT_EQ(op->Progress(), 1.f);
    ASSERT_NE(op->Result(), nullptr);
    EXPECT_EQ(completed, op->Result());
    EXPECT_EQ(op->Result()->Name(), "third");
    EXPECT_EQ(scenes.OpenScene(2), op->Result());
    EXPECT_NE(tw.world.FindObject("F1"), nullptr);
    EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 0);  // an added scene does not take over
    scenes.UnloadScene(2);
    tw.Step();
    EXPECT_EQ(tw.world.FindObject("T1"), nullptr);
    EXPECT_EQ(scenes.OpenScene(2), nullptr);
    EXPECT_NE(tw.world.FindObject("F1"), nullptr);
}

TEST_F(SceneManagerTest, ReloadMakesTheActiveSceneAfresh) {
    ASSERT_NE(scenes.LoadSceneNow(1), nullptr);
    Ref<SceneObject> old(tw.world.FindObject("S1"));
    // Belongs to no file and is not marked to be kept, so the reload must remove it.
    tw.Create("AddedAtRunTime");
    scenes.ReloadActiveScene();
    tw.Step();
    EXPECT_FALSE(old);
    EXPECT_NE(tw.world.FindObject("S1"), nullptr);
    EXPECT_EQ(tw.world.FindObject("AddedAtRunTime"), nullptr);
    EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 1);
}

TEST_F(SceneManagerTest, LoadAskedFromAHookWaitsForTheEndOfThatFrame) {
    ASSERT_NE(scenes.LoadSceneNow(0), nullptr);
    auto* s = tw.CreateWith<Switcher>("Switcher");
    s->scenes = &scenes;
    // Without this the load would destroy the switcher, and s could not be read after the step.
    tw.world.KeepAcrossLoads(s->Owner());
    tw.Step();
    EXPECT_TRUE(s->asked);
    EXPECT_FALSE(s->secondSeenInFrame);
    EXPECT_FALSE(s->secondSeenAfterFrame);
    EXPECT_NE(tw.world.FindObject("S1"), nullptr);
    EXPECT_EQ(tw.world.FindObject("F1"), nullptr);
}

TEST_F(SceneManagerTest, BadRequestsAreRefusedWithAnErrorLine) {
    ASSERT_NE(scenes.LoadSceneNow(0), nullptr);
    // Three scenes give indexes 0 to 2, so 7 and -1 fall outside. Index 1 below is valid, but that
    // scene is not open.
    scenes.LoadScene(7);
    scenes.LoadScene("nowhere");
    auto op = scenes.LoadSceneAdded(-1);
    scenes.UnloadScene(1);
    tw.Step();
    for (const char* line : {"LoadScene: build index 7 is not in the build list (3 scenes)",
                             "LoadScene: no scene named 'nowhere' in the build list",
                             "LoadSceneAdded: build index -1 is not in the build list (3 scenes)",
                             "UnloadScene: no open scene has build index 1"})
        EXPECT_TRUE(tw.HasError(line)) << line;
    // A refused request still hands back an operation that finishes, with a null result, so code
    // waiting on IsDone does not wait forever.
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->Result(), nullptr);
    EXPECT_EQ(scenes.ActiveSceneBuildIndex(), 0);
    EXPECT_NE(tw.world.FindObject("F1"), nullptr);
}

}  // namespace
