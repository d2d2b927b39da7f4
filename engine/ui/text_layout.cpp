/*
 * Turns coloured UTF-8 runs into glyphs with pen positions inside a rectangle, in two passes.
 * LayoutText flattens the runs into characters and groups them into spaces and words, which
 * LineBuilder places with x counted from the line's start. Alignment needs finished line widths
 * and the line count, so a second pass over the glyphs adds those offsets.
 */
#include "engine/ui/text_layout.h"

namespace engine::ui {

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // The lead byte's top bits give the number of continuation bytes; a stray continuation
        // byte or a sequence cut off by the string's end becomes U+FFFD.
        int extra = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // Keeps the lead byte's payload bits, then takes six from each continuation byte: E2 82 AC
        // starts as 2, becomes 0x82, then 0x20AC.
        char32_t cp = c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Skips only the lead byte, so a valid character right after it still decodes.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

namespace {

struct Char {
    char32_t cp;
    Color color;
};

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

// Builds lines greedily; positions are relative to the line start on the baseline.
class LineBuilder {
public:
    LineBuilder(const GlyphMetrics& m, float width, bool wrap) : _m(m), _width(width), _wrap(wrap) {}

    // Measures spaces and word together before placing either. With width 100, _x 60, a space of
    // 10 and a word of 35, the sum is 105, so the word opens a new line and the spaces are
    // dropped. _hasContent keeps a word already at a line's start from leaving an empty line
    // above.
    void Word(const std::vector<Char>& spaces, const std::vector<Char>& word) {
        float spaceWidth = 0;
        char32_t prev = _prev;
        for (const Char& c : spaces) {
            spaceWidth += _m.Advance(c.cp) + (prev ? _m.Kerning(prev, c.cp) : 0);
            prev = c.cp;
        }
        float wordWidth = 0;
        for (const Char& c : word) {
            wordWidth += _m.Advance(c.cp) + (prev ? _m.Kerning(prev, c.cp) : 0);
            prev = c.cp;
        }
        if (_wrap && _hasContent && _x + spaceWidth + wordWidth > _width + 1e-3f) {
            NewLine();
        } else {
            for (const Char& c : spaces) Place(c);
        }
        for (const Char& c : word) {
            float adv = _m.Advance(c.cp);
            // Only a word wider than the whole line is broken between characters.
            if (_wrap && _hasContent && _x + adv > _width + 1e-3f && wordWidth > _width + 1e-3f) NewLine();
            Place(c);
        }
    }

    void NewLine() {
        _layout.lineWidths.push_back(_x);
        ++_line;
        _x = 0;
        _prev = 0;
        _hasContent = false;
    }

    TextLayout Finish() {
        // No NewLine() follows the last line, so its width is added here; empty text still yields
        // one line, of width 0.
        _layout.lineWidths.push_back(_x);
        return std::move(_layout);
    }

private:
    void Place(const Char& c) {
        if (_prev) _x += _m.Kerning(_prev, c.cp);
        _layout.glyphs.push_back({c.cp, {_x, 0}, c.color, _line});
        _x += _m.Advance(c.cp);
        _prev = c.cp;
        _hasContent = true;
    }

    const GlyphMetrics& _m;
    float _width;
    bool _wrap;
    TextLayout _layout;
    float _x = 0;
    int _line = 0;
    char32_t _prev = 0;
    bool _hasContent = false;
};

}  // namespace

TextLayout LayoutText(const std::vector<TextRun>& runs, const GlyphMetrics& metrics, const Rect& rect,
                      const TextLayoutOptions& options) {
    std::vector<Char> chars;
    for (const TextRun& r : runs)
        for (char32_t cp : DecodeUtf8(r.text))
            if (cp != U'\r') chars.push_back({cp, r.color});

    LineBuilder builder(metrics, rect.Size().x, options.wrap);
    std::vector<Char> spaces, word;
    auto flushWord = [&] {
        if (!word.empty()) builder.Word(spaces, word);
        // Spaces wait for a word to follow; those ending the text never reach the builder and so
        // don't shift centred lines.
        if (!word.empty()) spaces.clear();
        word.clear();
    };
    for (const Char& c : chars) {
        if (c.cp == U'\n') {
            flushWord();
            spaces.clear();
            builder.NewLine();
        } else if (IsSpace(c.cp)) {
            if (!word.empty()) flushWord();
            spaces.push_back(c);
        } else {
            word.push_back(c);
        }
    }
    flushWord();
    TextLayout layout = builder.Finish();
    layout.lineHeight = metrics.LineHeight();

    const float ascent = metrics.Ascent(), descent = metrics.Descent();
    const int lines = static_cast<int>(layout.lineWidths.size());
    // Three lines with line height 40, ascent 30 and descent 8 make 118; centred on y 0, top is 59
    // and the baselines fall at 29, -11 and -51.
    const float blockHeight = (lines - 1) * layout.lineHeight + ascent + descent;
    float top = rect.max.y;
    if (options.verticalAlignment == VerticalAlignment::Middle) top = rect.Center().y + blockHeight * 0.5f;
    if (options.verticalAlignment == VerticalAlignment::Bottom) top = rect.min.y + blockHeight;
    for (PlacedGlyph& g : layout.glyphs) {
        // Negative when a line is wider than the rectangle, so centred text then sticks out
        // equally on both sides.
        float free = rect.Size().x - layout.lineWidths[static_cast<std::size_t>(g.line)];
        float x0 = rect.min.x;
        if (options.alignment == TextAlignment::Center) x0 += free * 0.5f;
        if (options.alignment == TextAlignment::Right) x0 += free;
        g.pen = {x0 + g.pen.x, top - ascent - static_cast<float>(g.line) * layout.lineHeight};
    }
    return layout;
}

}  // namespace engine::ui
