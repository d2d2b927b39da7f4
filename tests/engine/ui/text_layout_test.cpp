#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/render/texture.h"

#include "engine/ui/font.h"
#include "engine/ui/text.h"
#include "engine/ui/text_layout.h"

using engine::Color;
using engine::Vec2;
using engine::ui::LayoutText;
using engine::ui::Rect;
using engine::ui::TextAlignment;
using engine::ui::TextLayout;
using engine::ui::TextLayoutOptions;

namespace {

// Every character 10 units wide; lines 20 apart.
struct Mono : engine::ui::GlyphMetrics {
    float Advance(char32_t) const override { return 10; }
    float Ascent() const override { return 8; }
    float Descent() const override { return 2; }
    float LineHeight() const override { return 20; }
};

std::vector<std::string> Lines(const TextLayout& layout) {
    std::vector<std::string> lines(layout.lineWidths.size());
    for (const auto& g : layout.glyphs) lines[static_cast<std::size_t>(g.line)] += static_cast<char>(g.codepoint);
    return lines;
}

TextLayout Lay(const std::string& text, float width, TextAlignment align = TextAlignment::Left, bool wrap = true) {
    TextLayoutOptions o;
    o.alignment = align;
    o.verticalAlignment = engine::ui::VerticalAlignment::Top;
    o.wrap = wrap;
    return LayoutText({{text, Color::White()}}, Mono(), Rect{{0, 0}, {width, 100}}, o);
}

}  // namespace

TEST(TextLayout, WrapsBetweenWordsInANarrowRectangle) {
    EXPECT_EQ(Lines(Lay("one two three", 75)), (std::vector<std::string>{"one two", "three"}));
    EXPECT_EQ(Lines(Lay("one two three", 50)), (std::vector<std::string>{"one", "two", "three"}));
    // A word wider than the rectangle is broken between characters.
    EXPECT_EQ(Lines(Lay("one three", 35)), (std::vector<std::string>{"one", "thr", "ee"}));
    EXPECT_EQ(Lines(Lay("one two three", 45, TextAlignment::Left, false)), (std::vector<std::string>{"one two three"}));
    EXPECT_EQ(Lines(Lay("a\nb c", 200)), (std::vector<std::string>{"a", "b c"}));
}

TEST(TextLayout, PlacesLinesByAlignment) {
    auto left = Lay("one two three", 75);
    EXPECT_EQ(left.lineWidths, (std::vector<float>{70, 50}));
    EXPECT_FLOAT_EQ(left.glyphs.front().pen.x, 0);
    EXPECT_FLOAT_EQ(left.glyphs.front().pen.y, 100 - 8);  // first baseline one ascent below the top
    EXPECT_FLOAT_EQ(left.glyphs.back().pen.y, 100 - 8 - 20);
    auto right = Lay("one two three", 75, TextAlignment::Right);
    EXPECT_FLOAT_EQ(right.glyphs.back().pen.x, 75 - 10);
    auto center = Lay("one two three", 75, TextAlignment::Center);
    EXPECT_FLOAT_EQ(center.glyphs.front().pen.x, 2.5f);
}

TEST(TextLayout, RealFontLinesStayInsideTheRectangle) {
    auto font = engine::ui::Font::LoadTrueType(engine::ui::kDefaultFontPath);
    ASSERT_TRUE(font);
    engine::ui::Text text;
    text.fontSize = 40;
    text.alignment = TextAlignment::Left;
    text.SetText("The quick <color=red>brown fox</color> jumps over the lazy dog");
    const Rect narrow{{0, 0}, {260, 400}};
    auto layout = text.Layout(*font, narrow);
    ASSERT_GE(layout.lineWidths.size(), 3u);
    for (float w : layout.lineWidths) EXPECT_LE(w, 260.f + 1e-3f);
    // "brown" keeps its colour from the tag, the rest the text's colour.
    for (const auto& g : layout.glyphs)
        if (g.codepoint == U'b') {
            EXPECT_EQ(g.color, Color(1, 0, 0, 1));
        }
}

TEST(FontAtlas, GlyphsAreStoredUprightWithRowsBottomToTop) {
    // A "T" has its bar at the top: the upper rows of its atlas box carry more coverage than the lower.
    for (auto font : {engine::ui::Font::LoadTrueType(engine::ui::kDefaultFontPath), engine::ui::Font::BuiltIn()}) {
        ASSERT_TRUE(font);
        const auto& g = font->Glyph(U'T', 48);
        ASSERT_FALSE(g.empty);
        auto tex = font->AtlasTexture(48);
        const auto& px = tex->Pixels();
        int x0 = static_cast<int>(std::lround(g.uvMin.x * tex->Width()));
        int y0 = static_cast<int>(std::lround(g.uvMin.y * tex->Height()));
        int w = static_cast<int>(g.size.x), h = static_cast<int>(g.size.y);
        auto rowCoverage = [&](int row) {
            int sum = 0;
            for (int x = x0; x < x0 + w; ++x) sum += px[static_cast<std::size_t>(((y0 + row) * tex->Width() + x) * 4 + 3)];
            return sum;
        };
        EXPECT_GT(rowCoverage(h - 1 - h / 10), 2 * rowCoverage(h / 10)) << (font->IsBuiltIn() ? "built-in" : "ttf");
        // The ink of a "T" ends on the baseline.
        int lowest = 0;
        while (lowest < h && rowCoverage(lowest) == 0) ++lowest;
        EXPECT_NEAR(g.offset.y + static_cast<float>(lowest), 0, 1.5f) << (font->IsBuiltIn() ? "built-in" : "ttf");
    }
}

TEST(TextLayout, DecodesUtf8AndMarksBadBytes) {
    EXPECT_EQ(engine::ui::DecodeUtf8("h\xC3\xA9\xE2\x82\xAC\xFF!"), (std::u32string{U'h', 0xE9, 0x20AC, 0xFFFD, U'!'}));
    EXPECT_EQ(engine::ui::DecodeUtf8("\xE2\x82"), (std::u32string{0xFFFD, 0xFFFD}));  // cut short
}
