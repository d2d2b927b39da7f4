#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine::ui {

/// A stretch of text in one colour.
struct TextRun {
    std::string text;
    Color color;
    bool operator==(const TextRun&) const = default;
};

/// Splits rich text into coloured runs. Tags: <color=#RRGGBBAA>, <color=#RRGGBB>, <color=name>
/// (quotes around the value allowed) and </color>, which nest. Names: black, white, red, green, lime,
/// blue, yellow, orange, cyan, aqua, magenta, fuchsia, purple, grey, gray, brown, silver, navy, teal,
/// olive, maroon. A tag that does not parse, and a </color> with no open tag, are kept as text.
/// Adjacent runs of one colour are merged.
std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor);

/// A colour value as the tags write it ("#RRGGBB", "#RRGGBBAA" or a name); empty when not one.
std::optional<Color> ParseColorValue(std::string_view value);

}  // namespace engine::ui
