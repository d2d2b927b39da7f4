#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/type_registry.h"
#include "engine/render/texture.h"
#include "engine/render/ui_draw_list.h"
#include "engine/tween/tween_manager.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "tests/engine/ui/ui_fixture.h"

using engine::Color;
using engine::Vec2;
using engine::render::UiDrawList;
using engine::ui::Image;
using engine::ui::Rect;
using engine::ui::Text;

namespace {

Rect Bounds(const engine::render::UiDrawCommand& c) {
    Rect r{c.vertices.at(0).position, c.vertices.at(0).position};
    for (const auto& v : c.vertices) {
        r.min = glm::min(r.min, v.position);
        r.max = glm::max(r.max, v.position);
    }
    return r;
}

Image& AddImage(uitest::UiFixture& f, const std::string& name, engine::SceneObject* parent, Vec2 pos, Vec2 size) {
    auto& rt = f.Element(name, parent, {0, 0}, {0, 0}, {0, 0}, pos, size);
    return *rt.Owner().AddComponent<Image>();
}

}  // namespace

TEST(UiDraw, ImagesDrawInTreeOrderWithGroupAlphaMultiplied) {
    uitest::UiFixture f({540, 960});
    auto& back = AddImage(f, "Back", nullptr, {0, 0}, {200, 100});
    back.color = {1, 0, 0, 0.5f};
    f.canvasObject.AddComponent<engine::ui::CanvasGroup>()->alpha = 0.5f;
    auto& inner = back.Owner().AddComponent<engine::ui::CanvasGroup>()->alpha;
    inner = 0.5f;
    auto& front = AddImage(f, "Front", &back.Owner(), {10, 10}, {20, 20});
    front.SetSprite("circle");
    auto& hidden = AddImage(f, "Hidden", nullptr, {0, 0}, {50, 50});
    hidden.Owner().SetActive(false);
    f.tw.Step();

    auto& list = f.tw.world.Service<UiDrawList>();
    ASSERT_EQ(list.commands.size(), 2u);
    const auto& a = list.commands[0];
    EXPECT_EQ(a.texture, nullptr);  // white
    EXPECT_EQ(a.vertices.size(), 6u);
    Rect r = Bounds(a);
    EXPECT_NEAR(r.max.x, 100, 1e-3);  // 200 units at half scale
    EXPECT_NEAR(r.max.y, 50, 1e-3);
    EXPECT_NEAR(a.vertices[0].color.a, 0.5f * 0.5f * 0.5f, 1e-5);
    EXPECT_NEAR(a.vertices[0].color.r, 1, 1e-5);
    const auto& b = list.commands[1];
    ASSERT_TRUE(b.texture);
    EXPECT_EQ(b.texture->Width(), b.texture->Height());
    EXPECT_NEAR(Bounds(b).min.x, 5, 1e-3);
    EXPECT_NEAR(b.vertices[0].color.a, 0.25f, 1e-5);

    // The list is rebuilt, not appended to, every frame.
    f.tw.Step();
    EXPECT_EQ(list.commands.size(), 2u);
}

TEST(UiDraw, CanvasesDrawInSortOrder) {
    uitest::UiFixture f;
    AddImage(f, "Base", nullptr, {0, 0}, {10, 10});
    auto& under = f.tw.Create("Under");
    under.AddComponent<engine::ui::Canvas>()->sortOrder = -1;
    auto& rt = f.Element("Big", &under, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {500, 500});
    rt.Owner().AddComponent<Image>()->SetSprite("round");
    f.tw.Step();
    auto& list = f.tw.world.Service<UiDrawList>();
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_TRUE(list.commands[0].texture);  // the rounded square of the lower canvas first
    EXPECT_FALSE(list.commands[1].texture);
}

TEST(UiDraw, TextDrawsGlyphsFromTheAlphaAtlasInsideItsRectangle) {
    uitest::UiFixture f;
    auto& rt = f.Element("Label", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {600, 200});
    auto* text = rt.Owner().AddComponent<Text>();
    text->fontSize = 60;
    text->color = {1, 1, 1, 0.5f};
    text->SetText("Hi <color=#00FF00>there</color>");
    f.tw.Step();
    auto& list = f.tw.world.Service<UiDrawList>();
    ASSERT_EQ(list.commands.size(), 1u);
    const auto& c = list.commands[0];
    EXPECT_TRUE(c.alphaTexture);
    EXPECT_EQ(c.vertices.size(), 7u * 6u);  // seven visible glyphs, the space draws nothing
    Rect r = Bounds(c);
    EXPECT_GT(r.min.x, 100);
    EXPECT_LT(r.max.x, 700);
    EXPECT_GT(r.min.y, 100);
    EXPECT_LT(r.max.y, 300);
    EXPECT_EQ(c.vertices.back().color, Color(0, 1, 0, 0.5f));  // tag colour, the text's alpha
    EXPECT_EQ(c.vertices.front().color, Color(1, 1, 1, 0.5f));
    EXPECT_FALSE(f.ui.IsOverUi({200, 200}));  // texts do not catch touches unless asked
    text->raycastTarget = true;
    EXPECT_TRUE(f.ui.IsOverUi({200, 200}));
}

TEST(UiDraw, TextDrawnAgainShowsWhatChangedSinceTheLastFrame) {
    uitest::UiFixture f;
    auto& rt = f.Element("Label", nullptr, {0, 0}, {0, 0}, {0, 0}, {100, 100}, {600, 200});
    auto* text = rt.Owner().AddComponent<Text>();
    text->fontSize = 60;
    text->SetText("12");
    auto& list = f.tw.world.Service<UiDrawList>();
    auto drawn = [&] {
        f.tw.Step();
        return list.commands.at(0);
    };
    const auto first = drawn();
    EXPECT_EQ(first.vertices.size(), 2u * 6u);
    EXPECT_EQ(drawn().vertices.front().position, first.vertices.front().position) << "unchanged";
    text->SetText("123");
    EXPECT_EQ(drawn().vertices.size(), 3u * 6u);
    text->color = {1, 0, 0, 0.5f};
    EXPECT_EQ(drawn().vertices.front().color, Color(1, 0, 0, 0.5f));
    text->alignment = engine::ui::TextAlignment::Left;
    EXPECT_LT(drawn().vertices.front().position.x, first.vertices.front().position.x);
    text->fontSize = 120;
    EXPECT_GT(Bounds(drawn()).Size().x, Bounds(first).Size().x * 1.5f);
    rt.sizeDelta = {100, 200};  // too narrow for the line: wrapped, taller
    EXPECT_GT(Bounds(drawn()).Size().y, 150);
    // Smaller on screen, the same layout: glyphs of a smaller atlas, still a quarter of the size.
    const auto big = drawn();
    rt.Owner().GetTransform().SetLocalScale({0.25f, 0.25f, 1});
    const auto small = drawn();
    EXPECT_NE(small.texture, big.texture);
    EXPECT_NEAR(Bounds(small).Size().x, Bounds(big).Size().x * 0.25f, Bounds(big).Size().x * 0.05f);
    const auto dejaVu = small.texture;
    text->font = "fonts/none.ttf";  // the built-in font, after a warning
    EXPECT_NE(drawn().texture, dejaVu);
    text->font = "";
    EXPECT_EQ(drawn().texture, dejaVu);
}

TEST(UiDraw, TextFollowsItsGlyphsWhenAnotherTextGrowsTheAtlas) {
    uitest::UiFixture f;
    auto label = [&](const std::string& name, Vec2 position, const std::string& value) {
        auto& rt = f.Element(name, nullptr, {0, 0}, {0, 0}, {0, 0}, position, {4000, 100});
        auto* text = rt.Owner().AddComponent<Text>();
        text->fontSize = 12;
        text->wrap = false;
        text->SetText(value);
    };
    label("Number", {0, 0}, "12");
    f.tw.Step();
    auto& list = f.tw.world.Service<UiDrawList>();
    const Vec2 uvBefore = list.commands.at(0).vertices.front().uv;
    // Latin and Cyrillic letters enough to fill the atlas of that size, which grows and moves every glyph.
    std::string many;
    auto append = [&](char32_t cp) {  // UTF-8 of a code point below U+0800
        many += static_cast<char>(0xC0 | (cp >> 6));
        many += static_cast<char>(0x80 | (cp & 0x3F));
    };
    for (char32_t cp = 0x100; cp < 0x250; ++cp) append(cp);
    for (char32_t cp = 0x400; cp < 0x500; ++cp) append(cp);
    label("Letters", {0, 200}, many);
    f.tw.Step();
    auto& font = f.ui.GetFont("");
    const Vec2 uvNow = font.Glyph(U'1', engine::ui::Font::BucketFor(12)).uvMin;
    ASSERT_NE(uvNow, uvBefore) << "the atlas did not grow";
    EXPECT_EQ(list.commands.at(0).vertices.front().uv, uvNow);
}

TEST(UiDraw, MissingFontAndSpriteWarnAndFallBack) {
    uitest::UiFixture f;
    auto& rt = f.Element("Label", nullptr, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 100});
    auto* text = rt.Owner().AddComponent<Text>();
    text->font = "fonts/none.ttf";
    text->SetText("OK");
    auto& img = AddImage(f, "Icon", nullptr, {500, 0}, {64, 64});
    img.SetSprite("ui/none.png");
    f.tw.Step(2);
    EXPECT_TRUE(f.tw.log->HasContaining(engine::LogLevel::Warning, "fonts/none.ttf"));
    EXPECT_TRUE(f.tw.log->HasContaining(engine::LogLevel::Warning, "ui/none.png"));
    auto& list = f.tw.world.Service<UiDrawList>();
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_EQ(list.commands[0].vertices.size(), 2u * 6u);  // the built-in font still draws
    EXPECT_EQ(list.commands[1].texture, engine::render::Texture::Missing());
    EXPECT_EQ(f.tw.log->Count(engine::LogLevel::Warning), 2);  // once each, not every frame
}

TEST(UiDraw, ComponentsReadTheirFieldsFromSceneJson) {
    vxtest::TestWorld tw;
    auto& o = tw.Create("Bar");
    auto read = [&](const char* type, const nlohmann::json& j) {
        const engine::TypeInfo* info = engine::TypeRegistry::Find(type);
        EXPECT_TRUE(info) << type;
        if (!info) return;
        engine::Component* c = o.AddComponent(*info);
        engine::TypeRegistry::ReadFields(*info, engine::TypeRegistry::AsType(*info, *c), j, {});
    };
    read("Image", {{"color", "#FF000080"}, {"type", 1}, {"fillMethod", 2}, {"fillOrigin", 2}, {"fillAmount", 0.25},
                   {"raycastTarget", false}});
    read("Text", {{"text", "<color=red>7</color>"}, {"fontSize", 48}, {"alignment", 2}});
    read("RectTransform", {{"anchorMin", {0, 1}}, {"anchorMax", {1, 1}}, {"pivot", {0.5, 1}}, {"sizeDelta", {0, 80}}});
    EXPECT_EQ(tw.ErrorCount(), 0);
    auto* img = o.GetComponent<Image>();
    ASSERT_TRUE(img);
    EXPECT_EQ(img->fillMethod, engine::ui::FillMethod::Radial360);
    EXPECT_FLOAT_EQ(img->fillAmount, 0.25f);
    EXPECT_FALSE(img->raycastTarget);
    EXPECT_NEAR(img->color.a, 128 / 255.f, 1e-3);
    auto* text = o.GetComponent<Text>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->alignment, engine::ui::TextAlignment::Right);
    EXPECT_FLOAT_EQ(text->fontSize, 48);
    auto* rt = o.GetComponent<engine::ui::RectTransform>();
    ASSERT_TRUE(rt);
    EXPECT_EQ(rt->pivot, Vec2(0.5f, 1));
}

TEST(UiTweens, FillAndFadeMoveOverTheirDurationAndStopWithTheirGraphic) {
    uitest::UiFixture f;
    auto& bar = AddImage(f, "Bar", nullptr, {0, 0}, {100, 10});
    bar.type = engine::ui::ImageType::Filled;
    auto& other = AddImage(f, "Other", nullptr, {0, 0}, {100, 10});
    engine::ui::DoFillAmount(bar, 0.2f, 0.5f).SetEase(engine::tween::Ease::Linear);
    engine::ui::DoFade(other, 0, 0.5f).SetEase(engine::tween::Ease::Linear);
    f.tw.StepSeconds(0.25);
    EXPECT_NEAR(bar.fillAmount, 0.6f, 0.05f);
    EXPECT_NEAR(other.color.a, 0.5f, 0.05f);
    f.tw.StepSeconds(0.3);
    EXPECT_FLOAT_EQ(bar.fillAmount, 0.2f);
    EXPECT_FLOAT_EQ(other.color.a, 0);

    auto fade = engine::ui::DoFade(other, 1, 1);
    f.tw.world.DestroyNow(other);  // the tween ends with its target and never touches it again
    f.tw.Step(3);
    EXPECT_FALSE(fade.IsActive());
}
