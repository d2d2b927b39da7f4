#include "engine/ui/rich_text.h"

#include <cctype>
#include <utility>

namespace engine::ui {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct NamedColor {
    const char* name;
    Color color;
};

// Web colour values, which is what authors of such tags expect.
constexpr NamedColor kNames[] = {
    {"black", {0, 0, 0, 1}},          {"white", {1, 1, 1, 1}},
    {"red", {1, 0, 0, 1}},            {"green", {0, 128 / 255.f, 0, 1}},
    {"lime", {0, 1, 0, 1}},           {"blue", {0, 0, 1, 1}},
    {"yellow", {1, 1, 0, 1}},         {"orange", {1, 165 / 255.f, 0, 1}},
    {"cyan", {0, 1, 1, 1}},           {"aqua", {0, 1, 1, 1}},
    {"magenta", {1, 0, 1, 1}},        {"fuchsia", {1, 0, 1, 1}},
    {"purple", {128 / 255.f, 0, 128 / 255.f, 1}},
    {"grey", {128 / 255.f, 128 / 255.f, 128 / 255.f, 1}},
    {"gray", {128 / 255.f, 128 / 255.f, 128 / 255.f, 1}},
    {"brown", {165 / 255.f, 42 / 255.f, 42 / 255.f, 1}},
    {"silver", {192 / 255.f, 192 / 255.f, 192 / 255.f, 1}},
    {"navy", {0, 0, 128 / 255.f, 1}},  {"teal", {0, 128 / 255.f, 128 / 255.f, 1}},
    {"olive", {128 / 255.f, 128 / 255.f, 0, 1}},
    {"maroon", {128 / 255.f, 0, 0, 1}},
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

void Append(std::vector<TextRun>& runs, std::string_view text, const Color& color) {
    if (text.empty()) return;
    if (!runs.empty() && runs.back().color == color)
        runs.back().text.append(text);
    else
        runs.push_back({std::string(text), color});
}

}  // namespace

std::optional<Color> ParseColorValue(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        if (v.size() != 7 && v.size() != 9) return std::nullopt;
        float ch[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i * 2 + 1 < v.size(); ++i) {
            int hi = HexDigit(v[1 + i * 2]), lo = HexDigit(v[2 + i * 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            ch[i] = static_cast<float>(hi * 16 + lo) / 255.f;
        }
        return Color(ch[0], ch[1], ch[2], ch[3]);
    }
    for (const auto& n : kNames)
        if (EqualsIgnoreCase(v, n.name)) return n.color;
    return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor) {
    std::vector<TextRun> runs;
    std::vector<Color> stack{baseColor};
    std::size_t plainStart = 0, i = 0;
    auto flush = [&](std::size_t end) { Append(runs, text.substr(plainStart, end - plainStart), stack.back()); };
    while (i < text.size()) {
        if (text[i] != '<') {
            ++i;
            continue;
        }
        std::size_t close = text.find('>', i);
        std::size_t nextOpen = text.find('<', i + 1);
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            ++i;  // no tag here: the '<' is text
            continue;
        }
        std::string_view tag = text.substr(i + 1, close - i - 1);
        bool handled = false;
        if (EqualsIgnoreCase(tag, "/color")) {
            if (stack.size() > 1) {
                flush(i);
                stack.pop_back();
                handled = true;
            }
        } else if (tag.size() > 6 && EqualsIgnoreCase(tag.substr(0, 6), "color=")) {
            if (auto c = ParseColorValue(tag.substr(6))) {
                flush(i);
                stack.push_back(*c);
                handled = true;
            }
        }
        if (handled) {
            i = close + 1;
            plainStart = i;
        } else {
            ++i;  // shown as written
        }
    }
    flush(text.size());
    return runs;
}

}  // namespace engine::ui
