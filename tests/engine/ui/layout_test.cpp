#include <gtest/gtest.h>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "tests/engine/ui/ui_fixture.h"

using engine::Vec2;
using engine::ui::Rect;

namespace {

void ExpectRect(const Rect& r, Vec2 min, Vec2 max) {
    EXPECT_NEAR(r.min.x, min.x, 1e-3);
    EXPECT_NEAR(r.min.y, min.y, 1e-3);
    EXPECT_NEAR(r.max.x, max.x, 1e-3);
    EXPECT_NEAR(r.max.y, max.y, 1e-3);
}

struct ScreenCase {
    Vec2 screen;
    float scale;  // expected screen pixels per canvas unit (matching width)
};

}  // namespace

class LayoutOnScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(LayoutOnScreens, AnchorsAndPivotsPlaceRectangles) {
    const ScreenCase sc = GetParam();
    uitest::UiFixture f(sc.screen);
    const float s = sc.scale;
    EXPECT_NEAR(f.canvas.ScaleFactor(), s, 1e-5);
    const Vec2 top = {sc.screen.x, sc.screen.y};

    // A corner badge: anchored top right, pivot top right, 20 units in from both edges.
    auto& badge = f.Element("Badge", nullptr, {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100});
    ExpectRect(badge.ScreenRect(), top - Vec2(220, 120) * s, top - Vec2(20, 20) * s);

    // A bottom band stretched across the width with a 20-unit margin, half the screen tall.
    auto& band = f.Element("Band", nullptr, {0, 0}, {1, 0.5f}, {0.5f, 0}, {0, 0}, {-40, 0});
    ExpectRect(band.ScreenRect(), {20 * s, 0}, {sc.screen.x - 20 * s, sc.screen.y * 0.5f});

    // A child centred in the band, pivot at its lower left, moved by (10, 5).
    auto& chip = f.Element("Chip", &band.Owner(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {10, 5}, {50, 50});
    Vec2 bandCenter{sc.screen.x * 0.5f, sc.screen.y * 0.25f};
    ExpectRect(chip.ScreenRect(), bandCenter + Vec2(10, 5) * s, bandCenter + Vec2(60, 55) * s);
    EXPECT_NEAR(chip.ScreenPosition().x, bandCenter.x + 10 * s, 1e-3);

    // Scale and rotation come from the transform, about the pivot.
    chip.GetTransform().SetLocalScale({2, 2, 1});
    ExpectRect(chip.ScreenRect(), bandCenter + Vec2(10, 5) * s, bandCenter + Vec2(110, 105) * s);
    chip.GetTransform().SetLocalEulerAngles({0, 0, 90});
    ExpectRect(chip.ScreenRect(), bandCenter + Vec2(10 - 100, 5) * s, bandCenter + Vec2(10, 105) * s);
}

INSTANTIATE_TEST_SUITE_P(TwoPortraitScreens, LayoutOnScreens,
                         ::testing::Values(ScreenCase{{1080, 1920}, 1.f}, ScreenCase{{540, 960}, 0.5f},
                                           ScreenCase{{720, 1600}, 720.f / 1080.f}));

TEST(Layout, MatchFactorBlendsWidthAndHeightOnALogScale) {
    // Half the reference width, twice its height: width gives 0.5, height 2, halfway gives 1.
    EXPECT_NEAR(engine::ui::CanvasScale({540, 3840}, {1080, 1920}, 0), 0.5f, 1e-5);
    EXPECT_NEAR(engine::ui::CanvasScale({540, 3840}, {1080, 1920}, 1), 2.f, 1e-5);
    EXPECT_NEAR(engine::ui::CanvasScale({540, 3840}, {1080, 1920}, 0.5f), 1.f, 1e-5);
}

TEST(Layout, SetScreenPositionPutsThePivotOnThePoint) {
    uitest::UiFixture f({540, 960});
    auto& panel = f.Element("Panel", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-100, -100});
    auto& knob = f.Element("Knob", &panel.Owner(), {0, 1}, {0, 1}, {0.5f, 0.5f}, {0, 0}, {80, 80});
    knob.SetScreenPosition({123, 456});
    EXPECT_NEAR(knob.ScreenPosition().x, 123, 1e-3);
    EXPECT_NEAR(knob.ScreenPosition().y, 456, 1e-3);
    EXPECT_NEAR(knob.RectSize().x, 80, 1e-4);
}

TEST(Layout, ElementsOutsideAnActiveCanvasHaveNoRectangle) {
    uitest::UiFixture f;
    auto& item = f.Element("Item", nullptr, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {10, 10});
    EXPECT_TRUE(item.Geometry().has_value());
    f.canvas.SetEnabled(false);
    EXPECT_FALSE(item.Geometry().has_value());
}
