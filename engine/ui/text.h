#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/text_layout.h"

namespace engine::ui {

/// The UI font used when a text names none.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// A UI text on a canvas: DejaVu Sans, size, alignment, colour, rich-text colour tags
/// (<color=#RRGGBBAA>, <color=#RRGGBB>, <color=red>...</color>) and word wrapping in its rectangle.
/// `fontSize` is in canvas units per em. `font` is a TrueType path (absolute, or under assets/);
/// empty means DejaVu Sans. A missing font file draws with the built-in font after a warning.
class Text : public Graphic {
public:
    Text() { raycastTarget = false; }

    const std::string& GetText() const { return text; }
    void SetText(const std::string& value);

    std::string text;
    float fontSize = 36;
    TextAlignment alignment = TextAlignment::Center;
    VerticalAlignment verticalAlignment = VerticalAlignment::Middle;
    bool wrap = true;
    bool richText = true;
    std::string font;
    /// A box of this colour behind the laid-out text (none while its alpha is 0), `backgroundPadding`
    /// canvas units wider on every side: keeps small text readable over a busy scene.
    Color backgroundColor{0, 0, 0, 0};
    float backgroundPadding = 8;

    /// The coloured runs of the current text (colour tags applied over `color`).
    std::vector<TextRun> Runs() const;
    /// Lays the text out in a rectangle of the element's own units (fontSize units).
    TextLayout Layout(Font& font, const Rect& rect) const;

    void Draw(DrawContext& ctx, const ElementGeometry& geometry, float alpha) override;

private:
    /// Layout() as last drawn, with what it was laid out from: most texts (a crowd's damage numbers)
    /// draw the same for many frames, and laying out is most of drawing them.
    struct LaidOut {
        bool valid = false;
        std::string text;
        float fontSize = 0;
        TextAlignment alignment{};
        VerticalAlignment verticalAlignment{};
        bool wrap = false, richText = false;
        Vec3 rgb{0};  // the runs' colour; alpha fades them at draw time
        Rect rect;
        const Font* font = nullptr;
        TextLayout layout;
        /// The atlas glyph of each laid-out glyph in `glyphBucket` (0: none yet), as far as drawn: a
        /// glyph is looked up in its atlas once, and its entry (which stays put) read at every draw.
        int glyphBucket = 0;
        std::vector<const AtlasGlyph*> atlasGlyphs;
    };
    const TextLayout& LayoutForDraw(Font& font, const Rect& rect);
    const AtlasGlyph& AtlasGlyphAt(Font& font, int bucket, std::size_t index);
    LaidOut _laidOut;

    /// The font drawn with, kept while `font` names the same file in the same UI: finding it by name
    /// is a search of the UI's fonts, and a text rarely changes its font.
    struct ChosenFont {
        const UiSystem* ui = nullptr;
        std::string name;
        Font* font = nullptr;
    };
    Font& FontToDraw(UiSystem& ui);
    ChosenFont _chosenFont;
};

}  // namespace engine::ui
