#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/rich_text.h"

using engine::Color;
using engine::ui::ParseRichText;
using engine::ui::TextRun;

namespace {

struct Case {
    const char* name;
    std::string text;
    std::vector<TextRun> runs;
};

constexpr Color kBase{0.5f, 0.5f, 0.5f, 1};

std::string Describe(const std::vector<TextRun>& runs) {
    std::string out;
    for (const auto& r : runs)
        out += "[" + r.text + " " + std::to_string(r.color.r) + "," + std::to_string(r.color.g) + "," +
               std::to_string(r.color.b) + "," + std::to_string(r.color.a) + "]";
    return out;
}

bool Near(const std::vector<TextRun>& a, const std::vector<TextRun>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].text != b[i].text) return false;
        const Color &x = a[i].color, &y = b[i].color;
        if (std::abs(x.r - y.r) > 1e-3 || std::abs(x.g - y.g) > 1e-3 || std::abs(x.b - y.b) > 1e-3 ||
            std::abs(x.a - y.a) > 1e-3)
            return false;
    }
    return true;
}

}  // namespace

TEST(RichText, ColourTagsParseAsTheTableSays) {
    const Color red{1, 0, 0, 1}, green{0, 128 / 255.f, 0, 1}, orange{1, 165 / 255.f, 0, 1};
    const std::vector<Case> cases = {
        {"plain", "Wave 3", {{"Wave 3", kBase}}},
        {"hex with alpha", "<color=#00FF0080>go</color>!", {{"go", {0, 1, 0, 128 / 255.f}}, {"!", kBase}}},
        {"hex without alpha is opaque", "<color=#7F3FFF>x</color>", {{"x", {127 / 255.f, 63 / 255.f, 1, 1}}}},
        {"lower-case hex", "<color=#ff0000ff>x</color>", {{"x", red}}},
        {"named", "a<color=red>b</color><color=green>c</color><color=orange>d</color>",
         {{"a", kBase}, {"b", red}, {"c", green}, {"d", orange}}},
        {"quoted name", "<color=\"red\">b</color>", {{"b", red}}},
        {"nested", "<color=red>a<color=#0000FFFF>b</color>c</color>d",
         {{"a", red}, {"b", {0, 0, 1, 1}}, {"c", red}, {"d", kBase}}},
        {"unclosed runs to the end", "<color=red>abc", {{"abc", red}}},
        {"bad hex is text", "<color=#12345>x</color>", {{"<color=#12345>x</color>", kBase}}},
        {"bad hex digit is text", "<color=#GG0000>x", {{"<color=#GG0000>x", kBase}}},
        {"unknown name is text", "<color=sky>x</color>", {{"<color=sky>x</color>", kBase}}},
        {"unterminated tag is text", "a <color=red b", {{"a <color=red b", kBase}}},
        {"stray close is text", "a</color>b", {{"a</color>b", kBase}}},
        {"other tags are text", "<b>bold</b>", {{"<b>bold</b>", kBase}}},
        {"less-than sign", "1 < 2 <color=red>x</color>", {{"1 < 2 ", kBase}, {"x", red}}},
        {"the wave prompt",
         "<color=#00FF00FF>Wave 3 </color><color=#FF00FFFF>Coming In</color><color=#0000FFFF>4 Seconds </color>",
         {{"Wave 3 ", {0, 1, 0, 1}}, {"Coming In", {1, 0, 1, 1}}, {"4 Seconds ", {0, 0, 1, 1}}}},
    };
    for (const Case& c : cases) {
        auto runs = ParseRichText(c.text, kBase);
        EXPECT_TRUE(Near(runs, c.runs)) << c.name << ": got " << Describe(runs) << " want " << Describe(c.runs);
    }
}
