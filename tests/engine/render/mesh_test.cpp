#include <gtest/gtest.h>

#include "engine/render/mesh.h"

using namespace engine;
using namespace engine::render;

namespace {

TEST(MeshTest, GeneratedShapesAreClosedOutwardFacingAndUnitSized) {
    const struct {
        MeshKind kind;
        bool closed;
        float width, height;
    } cases[] = {{MeshKind::Box, true, 1, 1},      {MeshKind::Sphere, true, 1, 1}, {MeshKind::Cylinder, true, 1, 1},
                 {MeshKind::Capsule, true, 0.5f, 1}, {MeshKind::Cone, true, 1, 1},   {MeshKind::Plane, false, 1, 0}};
    for (auto& c : cases) {
        auto mesh = Mesh::Create(c.kind, 12);
        ASSERT_GT(mesh->TriangleCount(), 0u);
        const auto& v = mesh->Vertices();
        for (std::size_t i = 0; i < v.size(); i += 3) {
            Vec3 n = glm::cross(v[i + 1].position - v[i].position, v[i + 2].position - v[i].position);
            Vec3 centroid = (v[i].position + v[i + 1].position + v[i + 2].position) / 3.f;
            Vec3 outward = c.closed ? centroid : math::Up;
            EXPECT_GT(glm::dot(n, outward), 0) << "kind " << static_cast<int>(c.kind) << " triangle " << i / 3;
            EXPECT_GT(glm::dot(v[i].normal, glm::normalize(n)), 0.999f);
        }
        EXPECT_NEAR(mesh->BoundsMax().x - mesh->BoundsMin().x, c.width, 1e-4f);
        EXPECT_NEAR(mesh->BoundsMax().y - mesh->BoundsMin().y, c.height, 1e-4f);
    }
    EXPECT_EQ(Mesh::Create(MeshKind::Box)->TriangleCount(), 12u);
}

TEST(MeshTest, RibbonIsRewrittenWithOneQuadPerSegmentFacingUp) {
    Mesh ribbon("poison");
    auto v0 = ribbon.Version();
    ribbon.SetRibbon({{0, 0, 0}, {0, 0, 2}, {2, 0, 4}}, 1);
    EXPECT_GT(ribbon.Version(), v0);
    ASSERT_EQ(ribbon.TriangleCount(), 4u);
    for (const auto& vx : ribbon.Vertices()) EXPECT_EQ(vx.normal, math::Up);
    const auto& v = ribbon.Vertices();
    for (std::size_t i = 0; i < v.size(); i += 3)
        EXPECT_GT(glm::cross(v[i + 1].position - v[i].position, v[i + 2].position - v[i].position).y, 0);
    ribbon.SetRibbon({{0, 0, 0}}, 1);
    EXPECT_EQ(ribbon.TriangleCount(), 0u);
}

TEST(MeshTest, KindsAreFoundByName) {
    MeshKind k;
    EXPECT_TRUE(Mesh::KindFromName("Capsule", k));
    EXPECT_EQ(k, MeshKind::Capsule);
    EXPECT_FALSE(Mesh::KindFromName("teapot", k));
    EXPECT_EQ(Mesh::Shared(MeshKind::Box), Mesh::Shared(MeshKind::Box));
}

}  // namespace
