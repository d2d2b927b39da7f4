#include <gtest/gtest.h>

#include "engine/render/mesh.h"
#include "engine/render/spline.h"
#include "engine/render/spline_ribbon.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace engine::render;

namespace {

SplinePoint At(float x, float z, Color color = Color::White(), float size = 1) {
    SplinePoint p;
    p.position = {x, 0, z};
    p.size = size;
    p.color = color;
    return p;
}

/// A ribbon 1 wide on an object made inactive first, so the points are there at creation.
struct RibbonScene {
    vxtest::TestWorld tw;
    SceneObject* object = nullptr;
    Spline* spline = nullptr;
    SplineRibbon* ribbon = nullptr;
    explicit RibbonScene(std::vector<SplinePoint> points, Vec3 position = Vec3(0)) {
        object = &tw.Create("Trail");
        object->SetActive(false);
        object->GetTransform().SetPosition(position);
        spline = object->AddComponent<Spline>();
        spline->points = std::move(points);
        ribbon = object->AddComponent<SplineRibbon>();
        ribbon->lift = 0;
        object->SetActive(true);
    }
    std::vector<Vec3> WorldVertices() const {
        std::vector<Vec3> out;
        for (const MeshVertex& v : ribbon->GetMesh()->Vertices())
            out.push_back(Vec3(ribbon->MeshToWorld() * Vec4(v.position, 1)));
        return out;
    }
};

}  // namespace

TEST(Spline, CurvePassesThroughThePointsWithValuesBlendedBetween) {
    vxtest::TestWorld tw;
    auto* spline = tw.CreateWith<Spline>("Trail");
    spline->subdivisions = 4;
    spline->SetPoints({At(0, 0, {1, 0, 0, 1}), At(0, 0), At(2, 0), At(2, 2, {0, 0, 1, 1}, 3)});
    const auto& samples = spline->Samples();
    // The two points laid on top of each other count once: 2 spans of 4 samples, plus the last point.
    ASSERT_EQ(samples.size(), 9u);
    EXPECT_EQ(samples[0].position, Vec3(0, 0, 0));
    EXPECT_EQ(samples[4].position, Vec3(2, 0, 0));
    EXPECT_EQ(samples[8].position, Vec3(2, 0, 2));
    EXPECT_FLOAT_EQ(samples[6].size, 2.f);         // halfway from size 1 to 3
    EXPECT_FLOAT_EQ(samples[6].color.r, 0.5f);     // halfway from white to blue
    EXPECT_GT(samples[6].position.x, 2.f);         // the curve bows out past the corner, as a curve does
}

TEST(Spline, PointsAddAtTheEndAndLeaveFromTheFront) {
    vxtest::TestWorld tw;
    auto* spline = tw.CreateWith<Spline>("Trail");
    const auto v0 = spline->Version();
    spline->AddPoint(At(0, 0));
    spline->AddPoint(At(1, 0));
    spline->AddPoint(At(2, 0));
    spline->RemoveOldest();
    ASSERT_EQ(spline->PointCount(), 2u);
    EXPECT_EQ(spline->Point(0).position.x, 1.f);
    EXPECT_GT(spline->Version(), v0 + 3);
    spline->Clear();
    spline->RemoveOldest();  // nothing left: no fault
    EXPECT_EQ(spline->PointCount(), 0u);
    EXPECT_FALSE(spline->IsWithin({0, 0, 0}, 10, 10));
}

TEST(Spline, RibbonIsRebuiltAfterTheFrameThePointsChangedIn) {
    RibbonScene s({At(0, 0), At(0, 2)}, {5, 0, 5});
    s.spline->subdivisions = 1;
    s.ribbon->Rebuild();
    EXPECT_EQ(s.ribbon->GetMesh()->TriangleCount(), 2u);
    // Where the points are in the world, whatever the object's own position.
    for (Vec3 v : s.WorldVertices()) {
        EXPECT_NEAR(std::abs(v.x), 0.5f, 1e-4f);
        EXPECT_TRUE(std::abs(v.z) < 1e-4f || std::abs(v.z - 2) < 1e-4f);
    }
    s.spline->AddPoint(At(0, 4, {0, 1, 0, 0.5f}));
    EXPECT_EQ(s.ribbon->GetMesh()->TriangleCount(), 2u);  // not before the frame ends
    s.tw.Step();
    EXPECT_EQ(s.ribbon->GetMesh()->TriangleCount(), 4u);
    const auto& last = s.ribbon->GetMesh()->Vertices().back();  // a corner at the new point
    EXPECT_EQ(last.color, Vec4(0, 1, 0, 0.5f));
    EXPECT_GT(last.normal.y, 0.99f);
    s.spline->RemoveOldest();
    s.spline->RemoveOldest();
    s.tw.Step();
    EXPECT_EQ(s.ribbon->GetMesh()->TriangleCount(), 0u);  // one point left: nothing to draw
}

TEST(Spline, BandAlongTheCurveTellsWhatLiesOnTheRibbon) {
    RibbonScene s({At(0, 0), At(0, 4), At(0, 8, Color::White(), 2)});
    struct Case {
        Vec3 point;
        bool inside;
    };
    const Case cases[] = {
        {{0, 0, 2}, true},      {{0.45f, 0, 2}, true},   {{0.55f, 0, 2}, false},  // 1 wide at size 1
        {{0.9f, 0, 8}, true},                                                      // 2 wide at size 2
        {{0.2f, 0.9f, 2}, true}, {{0.2f, 1.2f, 2}, false},                         // within 1 above
        {{0, 0, -2}, false},    {{0, 0, 9.5f}, false},                             // past the ends
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << ", " << c.point.z);
        EXPECT_EQ(s.ribbon->Contains(c.point, 1), c.inside);
    }
    EXPECT_NEAR(s.spline->Closest({3, 0, 4}).distance, 3.f, 1e-4f);
}

TEST(Spline, OnePointFromTheSceneIsAnErrorAndTheRibbonStaysEmpty) {
    RibbonScene s({At(1, 1)});
    EXPECT_TRUE(s.tw.HasError("Spline on \"Trail\": points has 1 point, needs at least 2; the spline starts empty"));
    EXPECT_EQ(s.spline->PointCount(), 0u);
    s.tw.Step(3);  // and the game goes on
    EXPECT_EQ(s.ribbon->GetMesh()->TriangleCount(), 0u);
    s.spline->AddPoint(At(0, 0));
    s.spline->AddPoint(At(0, 3));
    s.tw.Step();
    EXPECT_GT(s.ribbon->GetMesh()->TriangleCount(), 0u);
}
