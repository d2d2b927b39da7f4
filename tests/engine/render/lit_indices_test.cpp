#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/render/lit_indices.h"

using namespace engine;
using namespace engine::render;

namespace {

// What the lit shader reads of a corner, compared as it would tell them apart.
bool SameLitCorner(const MeshVertex& a, const MeshVertex& b, LitInputs inputs) {
    const bool normals = glm::all(glm::lessThan(glm::abs(a.normal - b.normal), Vec3(1.f / 65536)));
    if (a.position != b.position || !normals) return false;
    return inputs == LitInputs::PositionAndNormal || (a.uv == b.uv && a.color == b.color);
}

// Each corner keeps its triangle's place and names the first vertex the lit shader cannot tell from
// it; a box's faces keep four corners each, and shapes of revolution share across their flat quads.
TEST(LitIndicesTest, CornersNameTheFirstVertexTheLitShaderCannotTellApart) {
    struct Case {
        MeshKind kind;
        int segments;
        LitInputs inputs;
        std::size_t mostCorners;
    };
    const Case cases[] = {{MeshKind::Box, 12, LitInputs::All, 26},
                          {MeshKind::Box, 12, LitInputs::PositionAndNormal, 24},
                          {MeshKind::Cylinder, 8, LitInputs::All, 84},
                          {MeshKind::Cylinder, 8, LitInputs::PositionAndNormal, 68},
                          {MeshKind::Sphere, 8, LitInputs::PositionAndNormal, 112},
                          {MeshKind::Capsule, 12, LitInputs::All, 12 * 15 * 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << " inputs " << static_cast<int>(c.inputs));
        const auto mesh = Mesh::Create(c.kind, c.segments);
        const auto& v = mesh->Vertices();
        const auto indices = LitIndices(v, c.inputs);
        ASSERT_EQ(indices.size(), v.size());
        std::set<std::uint32_t> used;
        for (std::uint32_t i = 0; i < v.size(); ++i) {
            const std::uint32_t k = indices[i];
            ASSERT_LE(k, i);
            EXPECT_TRUE(SameLitCorner(v[k], v[i], c.inputs)) << "corner " << i;
            EXPECT_EQ(indices[k], k) << "corner " << i << " names a corner that is not the first of its kind";
            used.insert(k);
        }
        EXPECT_LE(used.size(), c.mostCorners);
    }
}

// Which differences keep two corners at one point apart, for each set of inputs.
TEST(LitIndicesTest, OnlyWhatTheShaderReadsKeepsCornersApart) {
    const MeshVertex a{{0, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 0}, Vec4(1)};
    struct Case {
        const char* what;
        MeshVertex other;
        bool apartWithAll, apartWithPositionAndNormal;
    };
    MeshVertex otherUv = a, otherColour = a, roundedNormal = a, otherNormal = a, negativeZero = a,
               otherSmooth = a;
    otherUv.uv = {1, 0};
    otherColour.color = Vec4(0.5f, 1, 1, 1);
    roundedNormal.normal.y = std::nextafter(1.f, 0.f);
    otherNormal.normal = glm::normalize(Vec3(0.01f, 1, 0));
    negativeZero.position.x = -0.f;
    otherSmooth.smoothNormal = {1, 0, 0};
    const Case cases[] = {{"uv", otherUv, true, false},
                          {"colour", otherColour, true, false},
                          {"normal one step off", roundedNormal, false, false},
                          {"normal turned", otherNormal, true, true},
                          {"-0 position", negativeZero, false, false},
                          {"smooth normal", otherSmooth, false, false}};
    for (const Case& c : cases) {
        for (auto [inputs, apart] : {std::pair{LitInputs::All, c.apartWithAll},
                                     std::pair{LitInputs::PositionAndNormal, c.apartWithPositionAndNormal}}) {
            const auto indices = LitIndices({a, c.other, a}, inputs);
            const std::vector<std::uint32_t> expected{0, apart ? 1u : 0u, 0};
            EXPECT_EQ(indices, expected) << c.what << ", inputs " << static_cast<int>(inputs);
        }
    }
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
