#include "engine/render/lit_indices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

using namespace engine;
using namespace engine::render;

namespace {

// What the lit shader reads of a corner, compared as it would tell them apart.
bool SameLitCorner(const MeshVertex& a, const MeshVertex& b) {
    return a.position == b.position && SameFaceNormal(a.normal, b.normal) && a.uv == b.uv && a.color == b.color;
}

// Each corner keeps its triangle's place and names the first vertex the lit shader cannot tell from
// it; a box's faces keep four corners each, and shapes of revolution share across their quads.
TEST(LitIndicesTest, CornersNameTheFirstVertexTheLitShaderCannotTellApart) {
    const std::pair<MeshKind, std::size_t> cases[] = {
        {MeshKind::Box, 24}, {MeshKind::Cylinder, 74}, {MeshKind::Sphere, 128}, {MeshKind::Capsule, 168}};
    for (auto [kind, mostCorners] : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind));
        const auto mesh = Mesh::Create(kind, 8);
        const auto& v = mesh->Vertices();
        const auto indices = LitIndices(v);
        ASSERT_EQ(indices.size(), v.size());
        std::set<std::uint32_t> used;
        for (std::uint32_t i = 0; i < v.size(); ++i) {
            const std::uint32_t k = indices[i];
            ASSERT_LE(k, i);
            EXPECT_TRUE(SameLitCorner(v[k], v[i])) << "corner " << i;
            EXPECT_EQ(indices[k], k) << "corner " << i << " names a corner that is not the first of its kind";
            used.insert(k);
        }
        EXPECT_LE(used.size(), mostCorners);
    }
}

// Which differences keep two corners at one point apart.
TEST(LitIndicesTest, OnlyWhatTheShaderReadsKeepsCornersApart) {
    const MeshVertex a{{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0}, Vec4(1)};
    MeshVertex otherUv = a, otherColour = a, roundedNormal = a, otherNormal = a, negativeZero = a, otherSmooth = a;
    otherUv.uv = {1, 0};
    otherColour.color = Vec4(0.5f, 1, 1, 1);
    roundedNormal.normal.y = std::nextafter(1.f, 0.f);
    otherNormal.normal = glm::normalize(Vec3(0.01f, 1, 0));
    negativeZero.position.x = -0.f;
    otherSmooth.smoothNormal = {1, 0, 0};
    const std::tuple<const char*, MeshVertex, bool> cases[] = {{"uv", otherUv, true},
                                                               {"colour", otherColour, true},
                                                               {"normal one step off", roundedNormal, false},
                                                               {"normal turned", otherNormal, true},
                                                               {"-0 position", negativeZero, false},
                                                               {"smooth normal", otherSmooth, false}};
    for (const auto& [what, other, apart] : cases) {
        const std::vector<std::uint32_t> expected{0, apart ? 1u : 0u, 0};
        EXPECT_EQ(LitIndices({a, other, a}), expected) << what;
    }
}

// Each triangle keeps its place and its winding, its last corner carries its face normal (what the
// plain program shades it with), and corners are shared across faces.
TEST(LitIndicesTest, ProvokingCornersCarryTheirTrianglesNormals) {
    const std::pair<MeshKind, std::size_t> cases[] = {
        {MeshKind::Box, 12}, {MeshKind::Cylinder, 27}, {MeshKind::Sphere, 50}, {MeshKind::Cone, 18}};
    for (auto [kind, mostVertices] : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind));
        const auto mesh = Mesh::Create(kind, 8);
        const auto& v = mesh->Vertices();
        ASSERT_TRUE(IsFlatShaded(v));
        const auto indices = ProvokingNormalIndices(v);
        ASSERT_EQ(indices.size(), v.size());
        for (std::size_t t = 0; t < v.size(); t += 3) {
            const Vec3 p[3] = {v[indices[t]].position, v[indices[t + 1]].position, v[indices[t + 2]].position};
            const int turn = p[0] == v[t].position ? 0 : p[0] == v[t + 1].position ? 1 : 2;
            for (int k = 0; k < 3; ++k) EXPECT_EQ(p[k], v[t + (turn + k) % 3].position) << "triangle " << t / 3;
            EXPECT_TRUE(SameFaceNormal(v[indices[t + 2]].normal, v[t].normal)) << "triangle " << t / 3;
        }
        EXPECT_LE(std::set<std::uint32_t>(indices.begin(), indices.end()).size(), mostVertices);
    }
}

TEST(LitIndicesTest, FlatShadedMeansEachTrianglesNormalsAlike) {
    const MeshVertex up{{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0}, Vec4(1)};
    MeshVertex nearlyUp = up, side = up;
    nearlyUp.normal.x = 1e-6f;
    side.normal = {1, 0, 0};
    EXPECT_TRUE(IsFlatShaded({up, nearlyUp, up, side, side, side}));
    EXPECT_FALSE(IsFlatShaded({up, up, up, side, up, side}));
}

TEST(LitIndicesTest, WhiteColoursAreOnlyOpaqueWhite) {
    MeshVertex white{{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0}, Vec4(1)};
    MeshVertex clear = white, grey = white;
    clear.color.a = 0.5f;
    grey.color = Vec4(0.9f, 0.9f, 0.9f, 1);
    EXPECT_TRUE(HasOnlyWhiteColours({white, white, white}));
    EXPECT_TRUE(HasOnlyWhiteColours({}));
    EXPECT_FALSE(HasOnlyWhiteColours({white, clear, white}));
    EXPECT_FALSE(HasOnlyWhiteColours({grey, white, white}));
}

}  // namespace
