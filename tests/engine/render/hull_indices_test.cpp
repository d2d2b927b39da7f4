#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "engine/render/hull_indices.h"

using namespace engine;
using namespace engine::render;

namespace {

bool SameHullCorner(const MeshVertex& a, const MeshVertex& b) {
    return std::memcmp(&a.position, &b.position, sizeof(Vec3)) == 0 &&
           std::memcmp(&a.smoothNormal, &b.smoothNormal, sizeof(Vec3)) == 0;
}

// Each corner keeps its triangle's place and names the first vertex the outline shader cannot tell
// from it; on closed shapes, where each point is a corner of several triangles, far fewer remain.
TEST(HullIndicesTest, CornersNameTheFirstVertexWithTheirPositionAndSmoothNormal) {
    for (MeshKind kind : {MeshKind::Box, MeshKind::Sphere, MeshKind::Cylinder, MeshKind::Capsule}) {
        const auto mesh = Mesh::Create(kind, 12);
        const auto& v = mesh->Vertices();
        const auto indices = HullIndices(v);
        ASSERT_EQ(indices.size(), v.size());
        std::set<std::uint32_t> used;
        for (std::uint32_t i = 0; i < v.size(); ++i) {
            const std::uint32_t k = indices[i];
            ASSERT_LE(k, i);
            EXPECT_TRUE(SameHullCorner(v[k], v[i])) << "kind " << static_cast<int>(kind) << " corner " << i;
            for (std::uint32_t j = 0; j < k; ++j) EXPECT_FALSE(SameHullCorner(v[j], v[i])) << "corner " << i;
            used.insert(k);
        }
        EXPECT_LT(used.size(), v.size() / 2) << "kind " << static_cast<int>(kind);
    }
}

// Corners at one point whose smooth normals differ (however little) stay apart; face normals, uvs
// and colours, which the outline does not read, do not keep them apart.
TEST(HullIndicesTest, OnlyPositionAndSmoothNormalDecideSharing) {
    MeshVertex a{{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0}, Vec4(1)};
    MeshVertex sameButFace = a, otherSmooth = a;
    sameButFace.normal = {1, 0, 0};
    sameButFace.uv = {1, 1};
    sameButFace.color = Vec4(0.5f);
    otherSmooth.smoothNormal.y = std::nextafter(1.f, 2.f);
    const auto indices = HullIndices({a, sameButFace, otherSmooth});
    EXPECT_EQ(indices, (std::vector<std::uint32_t>{0, 0, 2}));
}

}  // namespace
