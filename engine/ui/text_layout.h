#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/font.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text.h"

namespace engine::ui {

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };
enum class VerticalAlignment { Top = 0, Middle = 1, Bottom = 2 };

/// A laid-out character: its pen position on the baseline (rectangle coordinates), colour and line.
struct PlacedGlyph {
    char32_t codepoint = 0;
    Vec2 pen{0};
    Color color;
    int line = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;  ///< spaces at line breaks are dropped
    std::vector<float> lineWidths;
    float lineHeight = 0;
};

struct TextLayoutOptions {
    TextAlignment alignment = TextAlignment::Center;
    VerticalAlignment verticalAlignment = VerticalAlignment::Middle;
    bool wrap = true;  ///< break lines between words to stay within the rectangle's width
};

/// Lays coloured runs out in `rect`: lines break at "\n" and, with wrap, before a word that would
/// cross the right edge; a word wider than the rectangle is broken between characters. Lines are
/// aligned horizontally per line, the block vertically in the rectangle (it may overflow it).
TextLayout LayoutText(const std::vector<TextRun>& runs, const GlyphMetrics& metrics, const Rect& rect,
                      const TextLayoutOptions& options);

/// UTF-8 to code points; a bad byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace engine::ui
