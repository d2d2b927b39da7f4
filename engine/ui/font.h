#pragma once
#include <memory>
#include <string>

#include "engine/core/math.h"

namespace engine::render {
class Texture;
}

namespace engine::ui {

/// One glyph in a size bucket's atlas, in bucket pixels: the bitmap's lower-left corner relative to
/// the pen on the baseline (y up), its size, and where it lies in the atlas texture.
struct AtlasGlyph {
    Vec2 offset{0};
    Vec2 size{0};
    Vec2 uvMin{0};
    Vec2 uvMax{0};
    bool empty = true;  ///< nothing to draw (space, or no room left in the atlas)
};

/// What text layout needs to know of a font at one size.
class GlyphMetrics {
public:
    virtual ~GlyphMetrics() = default;
    virtual float Advance(char32_t codepoint) const = 0;
    virtual float Kerning(char32_t left, char32_t right) const { return 0; }
    virtual float Ascent() const = 0;   ///< above the baseline
    virtual float Descent() const = 0;  ///< below the baseline, positive
    virtual float LineHeight() const = 0;
};

/// A font: TrueType through stb_truetype, or the built-in bitmap fallback. Glyphs are rasterised on
/// demand into one atlas texture per size bucket (the nearest bucket at or above the pixel size asked
/// for, up to the largest) and scaled to the exact size when drawn.
class Font {
public:
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// Reads a TrueType file; null when it is missing or not a font (the caller warns).
    static std::shared_ptr<Font> LoadTrueType(const std::string& path);
    /// The built-in bitmap font (ASCII; other characters show as '?'). Always available.
    static std::shared_ptr<Font> BuiltIn();
    bool IsBuiltIn() const;

    /// Metrics at `size` units per em (the units are the caller's: canvas units for UI text).
    float Advance(char32_t codepoint, float size) const;
    float Kerning(char32_t left, char32_t right, float size) const;
    float Ascent(float size) const;
    float Descent(float size) const;
    float LineHeight(float size) const;

    /// The size bucket (pixels per em) used for text drawn at `pixelSize` screen pixels per em.
    static int BucketFor(float pixelSize);
    /// A glyph of the bucket's atlas, rasterised on first use.
    const AtlasGlyph& Glyph(char32_t codepoint, int bucket);
    /// The bucket's atlas texture (white, coverage in alpha); call Flush after adding glyphs.
    std::shared_ptr<render::Texture> AtlasTexture(int bucket);
    /// Hands pending atlas changes to the textures.
    void Flush();
    /// Grows each time an atlas is enlarged (which moves the UVs of the glyphs already in it).
    int GrowCount() const;

private:
    struct Impl;
    explicit Font(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> _impl;
};

/// GlyphMetrics of a font at one size.
class FontMetrics : public GlyphMetrics {
public:
    FontMetrics(const Font& font, float size) : _font(font), _size(size) {}
    float Advance(char32_t c) const override { return _font.Advance(c, _size); }
    float Kerning(char32_t a, char32_t b) const override { return _font.Kerning(a, b, _size); }
    float Ascent() const override { return _font.Ascent(_size); }
    float Descent() const override { return _font.Descent(_size); }
    float LineHeight() const override { return _font.LineHeight(_size); }

private:
    const Font& _font;
    float _size;
};

}  // namespace engine::ui
