#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/paths.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/safe_area.h"
#include "tests/engine/ui/ui_fixture.h"

using engine::Vec2;
using engine::ui::Rect;

namespace {

/// An assets folder holding only a project.json with the given "safeArea" value, for one test.
class SafeAreaProject {
public:
    explicit SafeAreaProject(const std::string& safeArea) : _previous(engine::Paths::AssetsFolder()) {
        std::ofstream(_dir.Path() / "project.json") << R"({"referenceResolution": [1080, 1920], "safeArea": )"
                                                    << safeArea << "}";
        engine::Paths::SetAssetsFolder(_dir.Path().string());
    }
    ~SafeAreaProject() { engine::Paths::SetAssetsFolder(_previous); }

private:
    vxtest::TempFolder _dir;
    std::string _previous;
};

struct SafeCase {
    Vec2 screen;
    float top, bottom;  // expected margins in pixels
};

}  // namespace

class SafeAreaOnScreens : public ::testing::TestWithParam<SafeCase> {};

// A badge anchored to the top and a bar anchored to the bottom under a SafeArea keep clear of the
// margins on tall screens; a background beside it still covers the whole screen; touches find the
// badge where it is drawn.
TEST_P(SafeAreaOnScreens, TopAndBottomAnchorsRespectTheMargins) {
    const SafeCase sc = GetParam();
    SafeAreaProject project(R"({"top": 0.05, "bottom": 0.03, "minAspect": 2.0})");
    uitest::UiFixture f(sc.screen);
    const float s = f.canvas.ScaleFactor();
    auto& background = f.Element("Background", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto& safe = f.Element("Safe", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    safe.Owner().AddComponent<engine::ui::SafeArea>();
    auto& badge = f.Element("Badge", &safe.Owner(), {1, 1}, {1, 1}, {1, 1}, {-20, -20}, {200, 100});
    badge.Owner().AddComponent<engine::ui::Image>();
    auto& bar = f.Element("Bar", &safe.Owner(), {0, 0}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 120});

    const Rect bg = background.ScreenRect();
    EXPECT_NEAR(bg.max.y, sc.screen.y, 1e-2);
    EXPECT_NEAR(bg.min.y, 0, 1e-2);
    EXPECT_NEAR(badge.ScreenRect().max.y, sc.screen.y - sc.top - 20 * s, 1e-2);
    EXPECT_NEAR(badge.ScreenRect().max.x, sc.screen.x - 20 * s, 1e-2);
    EXPECT_NEAR(bar.ScreenRect().min.y, sc.bottom, 1e-2);
    EXPECT_NEAR(bar.ScreenRect().max.y, sc.bottom + 120 * s, 1e-2);
    const Vec2 insideBadgeTop{sc.screen.x - 30 * s, sc.screen.y - sc.top - 25 * s};
    EXPECT_EQ(f.ui.Raycast(insideBadgeTop), badge.Owner().GetComponent<engine::ui::Image>());
}

INSTANTIATE_TEST_SUITE_P(PhonesAndA16By9Screen, SafeAreaOnScreens,
                         ::testing::Values(SafeCase{{1080, 2340}, 117, 70.2f}, SafeCase{{1440, 3200}, 160, 96},
                                           SafeCase{{1080, 1920}, 0, 0}));

TEST(SafeArea, ABadMarginIsReportedAndTheWholeScreenUsed) {
    SafeAreaProject project(R"({"top": 0.9, "bottom": 0.03})");
    uitest::UiFixture f({1080, 2340});
    const Rect safe = f.ui.SafeRect();
    EXPECT_EQ(safe.min, Vec2(0, 0));
    EXPECT_EQ(safe.max, Vec2(1080, 2340));
    EXPECT_TRUE(f.tw.log->HasContaining(engine::LogLevel::Error, "project.json: /safeArea/top: 0.9"));
}
