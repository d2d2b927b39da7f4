#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/image.h"
#include "engine/ui/world_text.h"
#include "tests/engine/ui/ui_fixture.h"

using engine::Vec2;
using engine::Vec3;
using engine::render::UiDrawList;
using engine::ui::Rect;

namespace {

struct WorldFixture : uitest::UiFixture {
    WorldFixture() : uitest::UiFixture({540, 960}) {
        auto& cam = tw.Create("Camera");
        cam.SetTag("MainCamera");
        camera = cam.AddComponent<engine::render::Camera>();
        cam.GetTransform().SetPosition({0, 10, -10});
        cam.GetTransform().LookAt({0, 0, 0});
    }
    Vec2 Project(Vec3 p) { return Vec2(camera->WorldToScreenPoint(p)); }
    Rect Bounds(std::size_t command) {
        const auto& c = tw.world.Service<UiDrawList>().commands.at(command);
        Rect r{c.vertices.at(0).position, c.vertices.at(0).position};
        for (const auto& v : c.vertices) {
            r.min = glm::min(r.min, v.position);
            r.max = glm::max(r.max, v.position);
        }
        return r;
    }
    engine::render::Camera* camera = nullptr;
};

}  // namespace

TEST(WorldAnchored, WorldTextFollowsTheProjectionOfItsObject) {
    WorldFixture f;
    auto& number = f.tw.Create("Damage");
    auto* text = number.AddComponent<engine::ui::WorldText>();
    text->SetText("12.5");
    number.GetTransform().SetPosition({3, 1, 2});
    f.tw.Step();
    auto& list = f.tw.world.Service<UiDrawList>();
    ASSERT_EQ(list.commands.size(), 1u);
    Vec2 at = f.Project({3, 1, 2});
    Rect r = f.Bounds(0);
    EXPECT_NEAR(r.Center().x, at.x, 4);
    EXPECT_NEAR(r.Center().y, at.y, 8);

    number.GetTransform().SetPosition({-3, 2, 0});
    f.tw.Step();
    Vec2 moved = f.Project({-3, 2, 0});
    EXPECT_NEAR(f.Bounds(0).Center().x, moved.x, 4);

    number.GetTransform().SetPosition({0, 10, -20});  // behind the camera
    f.tw.Step();
    EXPECT_TRUE(list.commands.empty());
}

TEST(WorldAnchored, WorldCanvasPlacesAHealthBarOverItsUnit) {
    WorldFixture f;
    auto& unit = f.tw.Create("Enemy");
    unit.GetTransform().SetPosition({2, 0, 1});
    auto& barRoot = f.tw.Create("HealthBar", &unit);
    auto* canvas = barRoot.AddComponent<engine::ui::Canvas>();
    canvas->renderMode = engine::ui::CanvasRenderMode::WorldSpace;
    canvas->worldOffset = {0, 2, 0};
    barRoot.AddComponent<engine::ui::RectTransform>()->sizeDelta = {120, 20};
    auto& fill = f.Element("Fill", &barRoot, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* image = fill.Owner().AddComponent<engine::ui::Image>();
    image->type = engine::ui::ImageType::Filled;
    image->fillAmount = 0.5f;
    f.tw.Step();

    Vec2 anchor = f.Project({2, 2, 1});
    const float s = 0.5f;  // a 540-wide screen against the 1080 reference
    Rect r = f.Bounds(0);
    EXPECT_NEAR(r.min.x, anchor.x - 60 * s, 1e-2);
    EXPECT_NEAR(r.max.x, anchor.x, 1e-2);  // half filled from the left
    EXPECT_NEAR(r.min.y, anchor.y - 10 * s, 1e-2);
    EXPECT_NEAR(r.max.y, anchor.y + 10 * s, 1e-2);
    EXPECT_TRUE(f.ui.IsOverUi(anchor - Vec2(20 * s, 0)));

    // The world canvas draws under the screen overlay.
    auto& hud = f.Element("Hud", nullptr, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    hud.Owner().AddComponent<engine::ui::Image>()->SetSprite("circle");
    f.tw.Step();
    auto& list = f.tw.world.Service<UiDrawList>();
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_FALSE(list.commands[0].texture);
    EXPECT_TRUE(list.commands[1].texture);
}

TEST(WorldAnchored, AWalkProjectsExactlyAsASingleProjectionDoes) {
    WorldFixture f;
    f.camera->shakeOffset = {0.25f, -0.1f, 0};
    const Vec3 points[] = {{0, 0, 0}, {3, 1, 2}, {-7.5f, 0.3f, 12}, {0, 10, -20} /* behind */, {0, 10, -10} /* at */};
    auto same = [&](const char* what) {
        SCOPED_TRACE(what);
        const engine::ui::ScreenProjector projector(f.tw.world);
        for (const Vec3& p : points) {
            const auto one = engine::ui::ProjectToScreen(f.tw.world, p);
            const auto walk = projector.Project(p);
            ASSERT_EQ(one.has_value(), walk.has_value());
            if (one) { EXPECT_EQ(*one, *walk); }
        }
    };
    same("camera as set");
    f.camera->fieldOfView = 35;
    f.camera->GetTransform().SetPosition({4, 6, -9});
    f.camera->GetTransform().LookAt({1, 0, 3});
    same("moved and narrowed");
    f.camera->Owner().SetActive(false);
    EXPECT_FALSE(engine::ui::ScreenProjector(f.tw.world).Project({0, 0, 0})) << "no camera";
}
