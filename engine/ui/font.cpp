/*
 * Supplies text metrics and rasterises glyphs into one growing atlas per size bucket, from a
 * TrueType file or the built-in font. On a miss, Glyph rasterises the character, reserves room,
 * copies its coverage into the atlas's pixels in memory and marks the atlas dirty; Flush later
 * uploads those pixels. Growing an atlas changes the UVs of its earlier glyphs, so code that has
 * stored UVs must watch GrowCount. Advances and kerning are cached per em, and even the const
 * metric calls fill these caches.
 */
#include "engine/ui/font.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <unordered_map>
#include <vector>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#include <stb_easy_font.h>

#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace engine::ui {

namespace {

// Must stay ascending, since BucketFor takes the first entry that is large enough.
constexpr int kBuckets[] = {12, 16, 24, 32, 48, 64, 96, 128};
constexpr int kMaxAtlasHeight = 4096;

// The built-in font's design grid: an em of 10 units, baseline 7 units below the top.
constexpr float kBuiltInEm = 10;
constexpr float kBuiltInBaseline = 7;

struct Bitmap {
    int width = 0, height = 0;
    Vec2 offset{0};  // lower-left corner relative to the pen, y up, in bucket pixels
    std::vector<std::uint8_t> coverage;  // rows top to bottom
};

char BuiltInChar(char32_t cp) { return (cp >= 32 && cp < 127) ? static_cast<char>(cp) : '?'; }

Bitmap RasterizeBuiltIn(char32_t cp, int bucket) {
    char text[2] = {BuiltInChar(cp), 0};
    float k = static_cast<float>(bucket) / kBuiltInEm;
    std::vector<char> buffer(4096);
    int quads = stb_easy_font_print(0, 0, text, nullptr, buffer.data(), static_cast<int>(buffer.size()));
    Bitmap b;
    // A character without strokes, such as the space, yields an empty bitmap; its advance comes
    // from AdvanceEm.
    if (quads == 0) return b;
    b.width = static_cast<int>(std::ceil(static_cast<float>(stb_easy_font_width(text)) * k));
    b.height = static_cast<int>(std::ceil(kBuiltInEm * k));
    // The lower edge lies 3 design units below the baseline: at bucket 16, k is 1.6 and the offset
    // is -4.8 pixels.
    b.offset = {0, -(kBuiltInEm - kBuiltInBaseline) * k};
    b.coverage.assign(static_cast<std::size_t>(b.width * b.height), 0);
    for (int q = 0; q < quads; ++q) {
        const float* v = reinterpret_cast<const float*>(buffer.data() + q * 64);  // 4 vertices of 16 bytes
        // Reduces the quad to its bounding box. A vertex holds x, y, z and a packed colour, so x
        // and y are the first two of every four floats.
        float x0 = v[0], y0 = v[1], x1 = v[0], y1 = v[1];
        for (int i = 1; i < 4; ++i) {
            x0 = std::min(x0, v[i * 4]);
            x1 = std::max(x1, v[i * 4]);
            y0 = std::min(y0, v[i * 4 + 1]);
            y1 = std::max(y1, v[i * 4 + 1]);
        }
        // Rounds outwards so that partly covered pixels are filled: a stroke from 1.2 to 2.4 fills
        // pixels 1 and 2. The loops below clip the result to the bitmap.
        int px0 = static_cast<int>(std::floor(x0 * k)), px1 = static_cast<int>(std::ceil(x1 * k));
        int py0 = static_cast<int>(std::floor(y0 * k)), py1 = static_cast<int>(std::ceil(y1 * k));
        for (int y = std::max(py0, 0); y < std::min(py1, b.height); ++y)
            for (int x = std::max(px0, 0); x < std::min(px1, b.width); ++x)
                b.coverage[static_cast<std::size_t>(y * b.width + x)] = 255;
    }
    return b;
}

// Pixels of one bucket's atlas, packed in rows: the pen marks the next free spot and `rowHeight`
// the tallest glyph of the current row. A gap of one pixel around glyphs keeps filtering from
// picking up a neighbour.
struct Atlas {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    std::shared_ptr<render::Texture> texture;
    int penX = 1, penY = 1, rowHeight = 0;
    // Points at the count in the owning Impl, which its atlases share.
    int* growCount = nullptr;
    bool dirty = false;
    bool fullWarned = false;
    struct Entry {
        AtlasGlyph glyph;
        int x = 0, y = 0, w = 0, h = 0;
    };
    std::unordered_map<char32_t, Entry> glyphs;

    void Init(int bucket) {
        // Bucket 32 starts at 512 x 256. The width stays fixed from here on; only the height
        // grows.
        width = std::clamp(bucket * 16, 256, 2048);
        height = width / 2;
        rgba.assign(static_cast<std::size_t>(width * height * 4), 0);
        // White even where alpha is 0, so that filtering across a glyph's edge does not darken it.
        for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    }

    void Grow() {
        int newHeight = height * 2;
        std::vector<std::uint8_t> more(static_cast<std::size_t>(width * (newHeight - height) * 4), 0);
        for (std::size_t i = 0; i < more.size(); i += 4) more[i] = more[i + 1] = more[i + 2] = 255;
        rgba.insert(rgba.end(), more.begin(), more.end());  // rows run bottom to top: new rows on top
        height = newHeight;
        if (growCount) ++*growCount;
        // Pixel positions stay, but v depends on the height: a glyph at y 64 moves from 0.25 to
        // 0.125 when 256 rows become 512.
        for (auto& [cp, e] : glyphs) UpdateUv(e);
    }

    void UpdateUv(Entry& e) const {
        e.glyph.uvMin = {static_cast<float>(e.x) / width, static_cast<float>(e.y) / height};
        e.glyph.uvMax = {static_cast<float>(e.x + e.w) / width, static_cast<float>(e.y + e.h) / height};
    }

    // Finds room for a w x h bitmap; false when the atlas cannot grow any more.
    bool Reserve(int w, int h, int& x, int& y) {
        if (penX + w + 1 > width) {
            penX = 1;
            penY += rowHeight + 1;
            rowHeight = 0;
        }
        // A loop, because one doubling may not make enough room.
        while (penY + h + 1 > height) {
            if (height * 2 > kMaxAtlasHeight) return false;
            Grow();
        }
        x = penX;
        y = penY;
        penX += w + 1;
        rowHeight = std::max(rowHeight, h);
        return true;
    }
};

}  // namespace

struct Font::Impl {
    bool builtIn = true;
    // stb_truetype keeps a pointer to these bytes instead of copying them, so they must stay in
    // place, unchanged, as long as `info` is used.
    std::vector<unsigned char> data;
    stbtt_fontinfo info{};
    float unitScale = 0;  // font units -> em
    int ascent = 0, descent = 0, lineGap = 0;
    std::unordered_map<char32_t, float> advanceEm;
    // Kerning of a pair (left << 32 | right), in ems: the font's own lookup searches its tables for
    // both glyphs each time, and every health bar's and damage number's text asks again each frame.
    std::unordered_map<std::uint64_t, float> kerningEm;
    std::map<int, Atlas> atlases;
    int growCount = 0;

    Atlas& AtlasFor(int bucket) {
        Atlas& atlas = atlases[bucket];
        // A width of 0 marks an atlas that the lookup above has just created.
        if (atlas.width == 0) {
            atlas.Init(bucket);
            atlas.growCount = &growCount;
        }
        return atlas;
    }

    // Caches the advance in ems, so one entry serves all sizes: 6 of the built-in font's units are
    // 0.6 em, or 12 at size 20.
    float AdvanceEm(char32_t cp) {
        auto it = advanceEm.find(cp);
        if (it != advanceEm.end()) return it->second;
        float a;
        if (builtIn) {
            char text[2] = {BuiltInChar(cp), 0};
            a = static_cast<float>(stb_easy_font_width(text)) / kBuiltInEm;
        } else {
            int adv = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&info, static_cast<int>(cp), &adv, &lsb);
            a = static_cast<float>(adv) * unitScale;
        }
        advanceEm[cp] = a;
        return a;
    }

    Bitmap Rasterize(char32_t cp, int bucket) {
        if (builtIn) return RasterizeBuiltIn(cp, bucket);
        Bitmap b;
        float scale = unitScale * static_cast<float>(bucket);
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&info, static_cast<int>(cp), scale, scale, &x0, &y0, &x1, &y1);
        b.width = x1 - x0;
        b.height = y1 - y0;
        if (b.width <= 0 || b.height <= 0) return Bitmap{};
        b.coverage.assign(static_cast<std::size_t>(b.width * b.height), 0);
        stbtt_MakeCodepointBitmap(&info, b.coverage.data(), b.width, b.height, b.width, scale, scale,
                                  static_cast<int>(cp));
        // The box from stb_truetype has y pointing down, so its bottom edge is negated: a
        // descender with y1 = 3 starts 3 pixels below the baseline.
        b.offset = {static_cast<float>(x0), static_cast<float>(-y1)};
        return b;
    }
};

Font::Font(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
Font::~Font() = default;

std::shared_ptr<Font> Font::LoadTrueType(const std::string& path) {
    // Opened at the end so that tellg gives the file's size; seekg goes back before the read.
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) return nullptr;
    auto impl = std::make_unique<Impl>();
    // In one read: a font is most of a megabyte, and a character at a time costs a frame's worth of
    // time the first moment a text draws.
    const std::streamoff size = file.tellg();
    if (size > 0) {
        impl->data.resize(static_cast<std::size_t>(size));
        file.seekg(0);
        if (!file.read(reinterpret_cast<char*>(impl->data.data()), size)) return nullptr;
    }
    // An empty file gets -1 here and so fails together with data that is not a font.
    int offset = impl->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(impl->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl->info, impl->data.data(), offset)) return nullptr;
    impl->builtIn = false;
    // A height of 1 pixel per em turns font units into ems: with 2048 units per em the factor is
    // 1/2048.
    impl->unitScale = stbtt_ScaleForMappingEmToPixels(&impl->info, 1.f);
    stbtt_GetFontVMetrics(&impl->info, &impl->ascent, &impl->descent, &impl->lineGap);
    return std::shared_ptr<Font>(new Font(std::move(impl)));
}

std::shared_ptr<Font> Font::BuiltIn() { return std::shared_ptr<Font>(new Font(std::make_unique<Impl>())); }

bool Font::IsBuiltIn() const { return _impl->builtIn; }

float Font::Advance(char32_t cp, float size) const { return _impl->AdvanceEm(cp) * size; }

float Font::Kerning(char32_t a, char32_t b, float size) const {
    if (_impl->builtIn) return 0;
    // The order counts: the pair A, V has a different key from V, A.
    const std::uint64_t pair = (static_cast<std::uint64_t>(a) << 32) | b;
    auto it = _impl->kerningEm.find(pair);
    if (it == _impl->kerningEm.end()) {
        const int units = stbtt_GetCodepointKernAdvance(&_impl->info, static_cast<int>(a), static_cast<int>(b));
        it = _impl->kerningEm.emplace(pair, static_cast<float>(units) * _impl->unitScale).first;
    }
    return it->second * size;
}

float Font::Ascent(float size) const {
    // The built-in font rises 0.8 em above the baseline, and Descent adds the remaining 0.2.
    return _impl->builtIn ? size * (kBuiltInBaseline + 1) / kBuiltInEm : _impl->ascent * _impl->unitScale * size;
}

float Font::Descent(float size) const {
    return _impl->builtIn ? size * (kBuiltInEm - kBuiltInBaseline - 1) / kBuiltInEm
                          : -_impl->descent * _impl->unitScale * size;
}

float Font::LineHeight(float size) const {
    if (_impl->builtIn) return size * 1.2f;
    // `descent` is negative below the baseline, so subtracting it adds: 1900, -500 and a gap of 0
    // give 2400 units.
    return (_impl->ascent - _impl->descent + _impl->lineGap) * _impl->unitScale * size;
}

int Font::BucketFor(float pixelSize) {
    for (int b : kBuckets)
        if (pixelSize <= static_cast<float>(b)) return b;
    // Larger text shares the last bucket: 16.5 pixels picks 24, but 200 picks 128 and is scaled up
    // when drawn.
    return kBuckets[std::size(kBuckets) - 1];
}

const AtlasGlyph& Font::Glyph(char32_t cp, int bucket) {
    Atlas& atlas = _impl->AtlasFor(bucket);
    auto it = atlas.glyphs.find(cp);
    if (it != atlas.glyphs.end()) return it->second.glyph;
    // Stored before rasterising, so a blank glyph or one that found no room stays cached as empty
    // and is not tried again. References into the map survive later insertions.
    Atlas::Entry& e = atlas.glyphs[cp];
    Bitmap b = _impl->Rasterize(cp, bucket);
    if (b.width <= 0 || b.height <= 0) return e.glyph;
    if (!atlas.Reserve(b.width, b.height, e.x, e.y)) {
        if (!atlas.fullWarned) Log::Warning("UI font atlas of size " + std::to_string(bucket) + " is full");
        atlas.fullWarned = true;
        return e.glyph;
    }
    e.w = b.width;
    e.h = b.height;
    for (int row = 0; row < b.height; ++row) {
        int ty = e.y + b.height - 1 - row;  // bitmap rows run top down, texture rows bottom up
        for (int col = 0; col < b.width; ++col)
            atlas.rgba[static_cast<std::size_t>((ty * atlas.width + e.x + col) * 4 + 3)] =
                b.coverage[static_cast<std::size_t>(row * b.width + col)];
    }
    e.glyph.offset = b.offset;
    e.glyph.size = {static_cast<float>(b.width), static_cast<float>(b.height)};
    e.glyph.empty = false;
    // Must follow Reserve, which may change the height, and the lines that set the entry's size.
    atlas.UpdateUv(e);
    atlas.dirty = true;
    return e.glyph;
}

std::shared_ptr<render::Texture> Font::AtlasTexture(int bucket) {
    Atlas& atlas = _impl->AtlasFor(bucket);
    if (!atlas.texture) {
        // The new texture takes all current pixels, so nothing is left to flush. An existing
        // texture is returned as it is, without pending changes.
        atlas.texture = std::make_shared<render::Texture>(atlas.width, atlas.height, atlas.rgba,
                                                          "font atlas " + std::to_string(bucket));
        atlas.texture->linearFilter = !_impl->builtIn;
        atlas.dirty = false;
    }
    return atlas.texture;
}

int Font::GrowCount() const { return _impl->growCount; }

void Font::Flush() {
    for (auto& [bucket, atlas] : _impl->atlases) {
        // An atlas without a texture can wait, since AtlasTexture passes on all its pixels when it
        // creates one.
        if (!atlas.dirty || !atlas.texture) continue;
        // Passes the size as well, because the atlas may have grown since the last upload.
        atlas.texture->SetPixels(atlas.width, atlas.height, atlas.rgba);
        atlas.dirty = false;
    }
}

}  // namespace engine::ui
