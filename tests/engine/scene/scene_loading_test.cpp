/*
 * Loads scene files at once by path and checks the resulting objects together with the logged
 * errors. A file becomes a tree whose fields and references are filled in before the hooks of its
 * active objects run. A fault inside one object costs just the faulty part, while a file that
 * cannot be parsed or found yields null and leaves the open scene as it was. Ids inside a placed
 * template are resolved within that copy, apart from the ids of the scene around it.
 */
#include <gtest/gtest.h>

#include "engine/scene/scene_manager.h"
#include "engine/core/world.h"
#include "tests/engine/scene/scene_test_types.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace scenetest;

namespace {

class SceneLoadingTest : public ::testing::Test {
protected:
    FixtureAssets assets;
    vxtest::TestWorld tw;
    // Refers to a service that lives in tw, so it has to be declared after it.
    SceneManager& scenes = tw.world.Service<SceneManager>();
};

TEST_F(SceneLoadingTest, HooksRunOnceTheWholeTreeHasItsFields) {
    Scene* scene = scenes.LoadScenePathNow("scenes/hooks.json");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->Name(), "hooks");
    EXPECT_EQ(tw.ErrorCount(), 0);
    SceneObject* watcher = scene->Find("Watcher");
    SceneObject* tank = scene->Find("Tank");
    ASSERT_TRUE(watcher && tank);
    auto* follower = watcher->GetComponent<Follower>();
    // The watcher comes first in the file, yet its OnCreated sees the tank's hp from the file.
    EXPECT_EQ(follower->seenHp, 42);
    EXPECT_EQ(follower->seenTargetName, "Tank");
    EXPECT_EQ(follower->targetHealth.Get(), tank->GetComponent<Health>());
    EXPECT_EQ(tank->GetComponent<Health>()->createdWithHp, 42);
    EXPECT_FLOAT_EQ(tank->GetComponent<Health>()->armor, 0.5f);
    EXPECT_EQ(tank->Tag(), "Enemy");
    EXPECT_EQ(tank->Layer(), 11);
    EXPECT_EQ(tank->GetTransform().Position(), Vec3(1, 2, 3));
    EXPECT_NEAR(tank->GetTransform().Forward().x, 1.f, 1e-5);
    // An inactive object gets its hooks only when it first becomes active.
    SceneObject* sleeper = scene->Find("Sleeper");
    ASSERT_NE(sleeper, nullptr);
    EXPECT_FALSE(sleeper->ActiveSelf());
    // While OnCreated has not run, createdWithHp stays at -1; the hook then records the hp it
    // finds, here 1. SetActive runs it straight away, with no frame in between.
    EXPECT_EQ(sleeper->GetComponent<Health>()->createdWithHp, -1);
    sleeper->SetActive(true);
    EXPECT_EQ(sleeper->GetComponent<Health>()->createdWithHp, 1);
}

TEST_F(SceneLoadingTest, FaultsAreNamedByFileAndPathAndTheRestLoads) {
    Scene* scene = scenes.LoadScenePathNow("scenes/faults.json");
    ASSERT_NE(scene, nullptr);
    // Positions in these paths count from zero, so /objects/1 is the second object in the file.
    for (const char* line : {
             "scenes/faults.json: /objects/1/components/0/hp: expected a number",
             "scenes/faults.json: /objects/2/components/0/type: unknown component type 'SceneTests.NoSuchThing'",
             "scenes/faults.json: /objects/3/components/0/valu: unknown field 'valu' of SceneTests.Marker",
             "scenes/faults.json: /objects/4/components/0/target: reference to id 77 resolves to nothing",
             "scenes/faults.json: /objects/5/layer: unknown layer 'NoSuchLayer'",
         })
        EXPECT_TRUE(tw.HasError(line)) << line;
    // An exact count, so a fault that set off further errors would fail here.
    EXPECT_EQ(tw.ErrorCount(), 5);
    // The seven names looked up below account for all of these objects: no fault made the loader
    // drop a whole object.
    EXPECT_EQ(scene->ObjectCount(), 7u);
    EXPECT_EQ(scene->Find("Good")->GetComponent<Health>()->hp, 7);
    auto* bad = scene->Find("BadValue")->GetComponent<Health>();
    EXPECT_EQ(bad->hp, 10);  // the bad value leaves the default
    EXPECT_FLOAT_EQ(bad->armor, 2.5f);
    // The unknown type is entry 0 of the component list, so this Marker comes after it and was
    // still read.
    EXPECT_EQ(scene->Find("UnknownType")->GetComponent<Marker>()->value, 3);
    // The misspelt 'valu' is not taken for value, which stays at 0.
    EXPECT_EQ(scene->Find("UnknownField")->GetComponent<Marker>()->value, 0);
    EXPECT_FALSE(scene->Find("Dangling")->GetComponent<Follower>()->target);
    ASSERT_NE(scene->Find("Child"), nullptr);
    EXPECT_EQ(scene->Find("Child")->GetTransform().Parent(), &scene->Find("Last")->GetTransform());
}

TEST_F(SceneLoadingTest, BrokenOrMissingFileIsReportedAndTheOpenSceneStays) {
    // A scene has to be open first, so that the failed loads have something they could wrongly
    // tear down.
    ASSERT_NE(scenes.LoadScenePathNow("scenes/first.json"), nullptr);
    EXPECT_EQ(scenes.LoadScenePathNow("scenes/syntax_error.json"), nullptr);
    // Matched as part of a line, because the column number follows the expected text.
    EXPECT_TRUE(tw.log->HasContaining(LogLevel::Error,
                                      "scenes/syntax_error.json: /objects/1/components/0/hp: syntax error at line 3, column"));
    EXPECT_EQ(scenes.LoadScenePathNow("scenes/nope.json"), nullptr);
    EXPECT_TRUE(tw.HasError("scenes/nope.json: /: file not found"));
    EXPECT_NE(tw.world.FindObject("F1"), nullptr);
    EXPECT_EQ(scenes.ActiveScene()->Name(), "first");
    tw.Step(2);  // the game goes on
    EXPECT_NE(scenes.LoadScenePathNow("scenes/second.json"), nullptr);
}

TEST_F(SceneLoadingTest, PlacedTemplateKeepsItsIdsToItselfAndTakesOverrides) {
    Scene* scene = scenes.LoadScenePathNow("scenes/with_template.json");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(tw.ErrorCount(), 0);
    SceneObject* boss = scene->Find("Boss");
    SceneObject* spawner = scene->Find("Spawner");
    ASSERT_TRUE(boss && spawner);
    // The template's root is named Enemy; the scene's name for it replaces that, so the old name
    // finds nothing.
    EXPECT_EQ(scene->Find("Enemy"), nullptr);
    EXPECT_EQ(boss->GetTransform().Position(), Vec3(1, 2, 3));
    EXPECT_EQ(boss->Tag(), "Enemy");
    EXPECT_EQ(boss->GetComponent<Marker>()->value, 99);  // added by the scene
    // The scene's id 9 is the copy's root; the template's id 1 is its own root, not the scene's Spawner.
    EXPECT_EQ(spawner->GetComponent<Follower>()->target.Get(), boss);
    // These references come from the template and must lead to this copy's own Health and Head.
    auto* inner = boss->GetComponent<Follower>();
    EXPECT_EQ(inner->targetHealth.Get(), boss->GetComponent<Health>());
    ASSERT_TRUE(inner->target);
    EXPECT_EQ(inner->target->Name(), "Head");
    EXPECT_EQ(inner->target->GetTransform().Parent(), &boss->GetTransform());
}

}  // namespace
