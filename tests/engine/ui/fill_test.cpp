#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/image.h"

using engine::Vec2;
using engine::ui::FillGeometry;
using engine::ui::FillMethod;
using engine::ui::LocalVertex;
using engine::ui::Rect;

namespace {

float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

float Area(const std::vector<LocalVertex>& v) {
    float a = 0;
    for (std::size_t i = 0; i + 2 < v.size(); i += 3)
        a += std::abs(Cross(v[i + 1].position - v[i].position, v[i + 2].position - v[i].position)) * 0.5f;
    return a;
}

bool Covers(const std::vector<LocalVertex>& v, Vec2 p) {
    for (std::size_t i = 0; i + 2 < v.size(); i += 3) {
        Vec2 a = v[i].position, b = v[i + 1].position, c = v[i + 2].position;
        float d1 = Cross(b - a, p - a), d2 = Cross(c - b, p - b), d3 = Cross(a - c, p - c);
        bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(neg && pos)) return true;
    }
    return false;
}

const Rect kSquare{{-50, -50}, {50, 50}};

}  // namespace

TEST(Fill, RadialCoversTheSweptFractionOfASquare) {
    // On a square, sectors ending at multiples of 45 degrees cover exactly that fraction of the area.
    for (float amount : {0.125f, 0.25f, 0.375f, 0.5f, 0.75f, 1.f}) {
        for (int origin = 0; origin < 4; ++origin) {
            for (bool clockwise : {true, false}) {
                auto v = FillGeometry(kSquare, FillMethod::Radial360, origin, amount, clockwise);
                EXPECT_NEAR(Area(v), amount * 100 * 100, 1e-1)
                    << "amount " << amount << " origin " << origin << " cw " << clockwise;
            }
        }
    }
    EXPECT_TRUE(FillGeometry(kSquare, FillMethod::Radial360, 0, 0, true).empty());
}

TEST(Fill, RadialSweepsFromItsOriginInItsDirection) {
    // A quarter from the bottom, clockwise on screen (y up), covers the lower-left quadrant.
    auto cw = FillGeometry(kSquare, FillMethod::Radial360, engine::ui::RadialBottom, 0.25f, true);
    EXPECT_TRUE(Covers(cw, {-30, -20}));
    EXPECT_FALSE(Covers(cw, {30, -20}));
    EXPECT_FALSE(Covers(cw, {-30, 20}));
    auto ccw = FillGeometry(kSquare, FillMethod::Radial360, engine::ui::RadialBottom, 0.25f, false);
    EXPECT_TRUE(Covers(ccw, {30, -20}));
    EXPECT_FALSE(Covers(ccw, {-30, -20}));
    // A third from the top, clockwise: 0..120 degrees clockwise of straight up.
    auto third = FillGeometry(kSquare, FillMethod::Radial360, engine::ui::RadialTop, 1 / 3.f, true);
    EXPECT_TRUE(Covers(third, {40, 10}));   // about 76 degrees round
    EXPECT_FALSE(Covers(third, {10, -40}));  // about 166 degrees round
    EXPECT_FALSE(Covers(third, {-10, 40}));
}

TEST(Fill, RadialOnAWideRectangleFillsLikeASquareStretched) {
    const Rect wide{{0, 0}, {400, 100}};
    auto half = FillGeometry(wide, FillMethod::Radial360, engine::ui::RadialRight, 0.5f, false);
    EXPECT_NEAR(Area(half), 400 * 100 * 0.5f, 1e-1);
    EXPECT_TRUE(Covers(half, {50, 90}));
    EXPECT_FALSE(Covers(half, {50, 10}));
    for (const auto& v : half) {
        EXPECT_NEAR(v.uv.x, v.position.x / 400, 1e-5);
        EXPECT_NEAR(v.uv.y, v.position.y / 100, 1e-5);
    }
}

TEST(Fill, HorizontalAndVerticalCutFromTheirOrigin) {
    const Rect r{{10, 20}, {110, 70}};
    struct Case {
        FillMethod method;
        int origin;
        Vec2 min, max;
    } cases[] = {
        {FillMethod::Horizontal, engine::ui::Left, {10, 20}, {40, 70}},
        {FillMethod::Horizontal, engine::ui::Right, {80, 20}, {110, 70}},
        {FillMethod::Vertical, engine::ui::Bottom, {10, 20}, {110, 35}},
        {FillMethod::Vertical, engine::ui::Top, {10, 55}, {110, 70}},
    };
    for (const Case& c : cases) {
        auto v = FillGeometry(r, c.method, c.origin, 0.3f, true);
        ASSERT_EQ(v.size(), 6u);
        Vec2 mn = v[0].position, mx = v[0].position;
        for (const auto& x : v) {
            mn = glm::min(mn, x.position);
            mx = glm::max(mx, x.position);
            // Texture coordinates are cut with the quad, so the sprite is revealed, not squeezed.
            EXPECT_NEAR(x.uv.x, (x.position.x - 10) / 100, 1e-5);
            EXPECT_NEAR(x.uv.y, (x.position.y - 20) / 50, 1e-5);
        }
        EXPECT_NEAR(mn.x, c.min.x, 1e-4);
        EXPECT_NEAR(mn.y, c.min.y, 1e-4);
        EXPECT_NEAR(mx.x, c.max.x, 1e-4);
        EXPECT_NEAR(mx.y, c.max.y, 1e-4);
    }
    EXPECT_NEAR(Area(FillGeometry(r, FillMethod::Horizontal, 0, 2.f, true)), 100 * 50, 1e-3);  // clamped
}
