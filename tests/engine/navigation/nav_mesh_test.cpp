#include <fstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/paths.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/scene/scene_manager.h"
#include "tests/engine/navigation/test_box.h"
#include "tests/support/test_world.h"

using engine::Vec3;
using engine::navigation::NavMesh;
using engine::navigation::NavMeshHit;
using engine::navigation::NavMeshSettings;
using navtest::AddBox;
using navtest::AddFloor;

namespace {

NavMesh& MeshWithDefaults(vxtest::TestWorld& tw) {
    auto& mesh = tw.world.Service<NavMesh>();
    mesh.SetSettings(NavMeshSettings{});
    return mesh;
}

}  // namespace

TEST(NavMeshTest, OnlyStaticSolidShapesBecomeGround) {
    struct Case {
        const char* name;
        bool isStatic;
        bool solid;
        bool built;
    };
    for (const Case& c : {Case{"static solid", true, true, true}, Case{"moving", false, true, false},
                          Case{"trigger", true, false, false}}) {
        SCOPED_TRACE(c.name);
        vxtest::TestWorld tw;
        auto& floor = AddBox(tw.world, "Floor", {0, -0.5f, 0}, {20, 1, 20}, c.isStatic);
        floor.solid = c.solid;
        auto& mesh = MeshWithDefaults(tw);
        EXPECT_EQ(mesh.Build(), c.built);
        EXPECT_EQ(mesh.IsBuilt(), c.built);
        EXPECT_EQ(mesh.PolygonCount() > 0, c.built);
    }
}

TEST(NavMeshTest, FloorTopIsGroundWhicheverWayItsTrianglesWind) {
    for (bool inward : {false, true}) {
        SCOPED_TRACE(inward ? "inward" : "outward");
        vxtest::TestWorld tw;
        AddFloor(tw.world).inwardWinding = inward;
        auto& mesh = MeshWithDefaults(tw);
        ASSERT_TRUE(mesh.Build());
        NavMeshHit hit;
        ASSERT_TRUE(mesh.SamplePosition({2, 0.3f, 3}, hit, 0.5f));
        EXPECT_NEAR(hit.position.y, 0, 0.15f);  // the top at 0, not the underside at -1
        EXPECT_FALSE(mesh.SamplePosition({2, -1.2f, 3}, hit, 0.5f));
    }
}

TEST(NavMeshTest, TallObstacleCutsItsFootprintWhileALowStepStaysWalkable) {
    vxtest::TestWorld tw;
    AddFloor(tw.world);
    AddBox(tw.world, "Crate", {-4, 1.5f, 0}, {4, 3, 4});  // taller than the agent: its lid is no island
    AddBox(tw.world, "Step", {5, 0.15f, 5}, {4, 0.3f, 4});  // lower than the climb: walkable
    auto& mesh = MeshWithDefaults(tw);
    ASSERT_TRUE(mesh.Build());

    NavMeshHit hit;
    EXPECT_FALSE(mesh.SamplePosition({-4, 3.1f, 0}, hit, 1.0f)) << "lid at y " << hit.position.y;
    ASSERT_TRUE(mesh.SamplePosition({-4, 0, 0}, hit, 4.0f));
    EXPECT_GE(std::abs(hit.position.x + 4), 2.0f) << "nearest ground lies outside the crate";

    ASSERT_TRUE(mesh.SamplePosition({5, 0.4f, 5}, hit, 0.5f));
    EXPECT_GT(hit.position.y, 0.25f) << "on the step, not on the floor around it";
    EXPECT_LT(hit.position.y, 0.3f + 2 * NavMeshSettings{}.cellHeight);
}

TEST(NavMeshTest, SamplingSnapsAPointBesideTheMeshOntoItsEdge) {
    vxtest::TestWorld tw;
    AddFloor(tw.world);
    auto& mesh = MeshWithDefaults(tw);
    NavMeshHit hit;
    // Built on first use. The floor ends at x = 10; walls are kept an agent radius (0.5) away.
    ASSERT_TRUE(mesh.SamplePosition({14, 0, 1}, hit, 6.0f));
    EXPECT_NEAR(hit.position.x, 9.5f, 0.35f);
    EXPECT_NEAR(hit.position.z, 1.0f, 0.35f);
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
    EXPECT_NEAR(hit.distance, 14 - hit.position.x, 0.2f);
    EXPECT_FALSE(mesh.SamplePosition({14, 0, 1}, hit, 3.0f));
    EXPECT_FALSE(hit.hit);
}

TEST(NavMeshTest, PathBendsAroundAWallInOneTileOrMany) {
    for (int tileSize : {0, 32}) {
        SCOPED_TRACE(tileSize);
        vxtest::TestWorld tw;
        AddFloor(tw.world);
        AddBox(tw.world, "Wall", {0, 1, 0}, {12, 2, 1});
        auto& mesh = tw.world.Service<NavMesh>();
        NavMeshSettings s;
        s.tileSize = tileSize;
        mesh.SetSettings(s);
        ASSERT_TRUE(mesh.Build());
        std::vector<Vec3> corners;
        ASSERT_TRUE(mesh.CalculatePath({0, 0, -5}, {0, 0, 5}, corners));
        ASSERT_GE(corners.size(), 3u);
        EXPECT_NEAR(corners.back().z, 5, 0.1f);
        float widest = 0;
        for (const Vec3& c : corners) widest = std::max(widest, std::abs(c.x));
        EXPECT_GT(widest, 6.0f) << "the path goes round an end of the wall";
    }
}

TEST(NavMeshTest, BuildsWhenASceneHasLoadedAndAfterAnUnloadOnNextUse) {
    vxtest::TestWorld tw;
    AddFloor(tw.world);
    auto& mesh = MeshWithDefaults(tw);
    EXPECT_FALSE(mesh.IsBuilt());
    auto& scenes = tw.world.Service<engine::SceneManager>();
    scenes.SceneLoaded.Raise(tw.world.ActiveScene());
    EXPECT_TRUE(mesh.IsBuilt());
    const int before = mesh.PolygonCount();

    AddBox(tw.world, "Wall", {0, 1, 0}, {12, 2, 1});
    scenes.SceneUnloading.Raise(tw.world.ActiveScene());
    NavMeshHit hit;
    mesh.SamplePosition({0, 0, 0}, hit, 3.0f);  // the pending rebuild happens here
    EXPECT_GT(mesh.PolygonCount(), before) << "the wall splits the floor into more polygons";
    EXPECT_GE(std::abs(hit.position.z), 1.0f);
}

TEST(NavMeshSettingsTest, ReadsMembersAndKeepsDefaultsForBadOnes) {
    vxtest::TestWorld tw;
    nlohmann::json j = {{"agentRadius", 0.8}, {"cellSize", 0.2}, {"tileSize", 64}, {"maxAgents", 300},
                        {"agentHeight", "tall"}, {"agentMaxSlope", 120}, {"regionMinSize", 2.5},
                        {"avoidanceRings", 3}, {"pathShortcutInterval", 2}, {"avoidanceDepth", 9},
                        {"replanInterval", 0.25}, {"crowdedAgents", 200}, {"crowdedRangeRadii", 0.5},
                        {"crowdedStepInterval", 3}};
    NavMeshSettings s = NavMeshSettings::FromJson(j, "project.json");
    EXPECT_FLOAT_EQ(s.agentRadius, 0.8f);
    EXPECT_FLOAT_EQ(s.cellSize, 0.2f);
    EXPECT_EQ(s.tileSize, 64);
    EXPECT_EQ(s.maxAgents, 300);
    const NavMeshSettings d;
    EXPECT_FLOAT_EQ(s.agentHeight, d.agentHeight);
    EXPECT_FLOAT_EQ(s.agentMaxSlope, d.agentMaxSlope);
    EXPECT_EQ(s.regionMinSize, d.regionMinSize);
    EXPECT_EQ(s.avoidanceRings, 3);
    EXPECT_EQ(s.pathShortcutInterval, 2);
    EXPECT_EQ(s.avoidanceDepth, d.avoidanceDepth);
    EXPECT_FLOAT_EQ(s.replanInterval, 0.25f);
    EXPECT_EQ(s.crowdedAgents, 200);
    EXPECT_FLOAT_EQ(s.crowdedRangeRadii, d.crowdedRangeRadii);  // below its limit of 1
    EXPECT_EQ(s.crowdedStepInterval, 3);
    EXPECT_EQ(tw.ErrorCount(), 5);
    EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error, "project.json: navigation.agentHeight"));
}

TEST(NavMeshSettingsTest, LoadsTheProjectFileAndFallsBackWithoutIt) {
    vxtest::TestWorld tw;
    vxtest::TempFolder assets;
    const std::string previous = engine::Paths::AssetsFolder();
    engine::Paths::SetAssetsFolder(assets.Path().string());

    EXPECT_FLOAT_EQ(NavMeshSettings::LoadProject().agentRadius, NavMeshSettings{}.agentRadius);
    std::ofstream(assets.Path() / "project.json") << R"({"navigation": {"agentRadius": 1.25, "agentMaxClimb": 0.1}})";
    NavMeshSettings s = NavMeshSettings::LoadProject();
    EXPECT_FLOAT_EQ(s.agentRadius, 1.25f);
    EXPECT_FLOAT_EQ(s.agentMaxClimb, 0.1f);
    std::ofstream(assets.Path() / "project.json") << "{ broken";
    EXPECT_FLOAT_EQ(NavMeshSettings::LoadProject().agentRadius, NavMeshSettings{}.agentRadius);
    EXPECT_EQ(tw.ErrorCount(), 1);

    engine::Paths::SetAssetsFolder(previous);
}
