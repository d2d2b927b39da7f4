#include "engine/ui/text.h"

#include "engine/core/type_registry.h"
#include "engine/render/texture.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

void Text::SetText(const std::string& value) { text = value; }

std::vector<TextRun> Text::Runs() const {
    // Tags replace the colour; the text's own alpha (and its groups') still fades every run.
    Color base = color;
    base.a = 1;
    if (!richText) return {{text, base}};
    return ParseRichText(text, base);
}

TextLayout Text::Layout(Font& f, const Rect& rect) const {
    TextLayoutOptions options;
    options.alignment = alignment;
    options.verticalAlignment = verticalAlignment;
    options.wrap = wrap;
    return LayoutText(Runs(), FontMetrics(f, fontSize), rect, options);
}

const TextLayout& Text::LayoutForDraw(Font& f, const Rect& rect) {
    LaidOut& c = _laidOut;
    const Vec3 rgb{color.r, color.g, color.b};
    const bool same = c.valid && c.font == &f && c.fontSize == fontSize && c.alignment == alignment &&
                      c.verticalAlignment == verticalAlignment && c.wrap == wrap && c.richText == richText &&
                      c.rgb == rgb && c.rect.min == rect.min && c.rect.max == rect.max && c.text == text;
    if (same) return c.layout;
    c.layout = Layout(f, rect);
    c.valid = true;
    c.text = text;
    c.fontSize = fontSize;
    c.alignment = alignment;
    c.verticalAlignment = verticalAlignment;
    c.wrap = wrap;
    c.richText = richText;
    c.rgb = rgb;
    c.rect = rect;
    c.font = &f;
    c.glyphBucket = 0;
    c.atlasGlyphs.clear();
    return c.layout;
}

const AtlasGlyph& Text::AtlasGlyphAt(Font& f, int bucket, std::size_t index) {
    LaidOut& c = _laidOut;
    if (c.glyphBucket != bucket) {
        c.glyphBucket = bucket;
        c.atlasGlyphs.clear();
    }
    if (index < c.atlasGlyphs.size()) return *c.atlasGlyphs[index];
    const AtlasGlyph& glyph = f.Glyph(c.layout.glyphs[index].codepoint, bucket);
    c.atlasGlyphs.push_back(&glyph);
    return glyph;
}

Font& Text::FontToDraw(UiSystem& ui) {
    ChosenFont& chosen = _chosenFont;
    if (chosen.font && chosen.ui == &ui && chosen.name == font) return *chosen.font;
    chosen.font = &ui.GetFont(font);
    chosen.ui = &ui;
    chosen.name = font;
    return *chosen.font;
}

void Text::Draw(DrawContext& ctx, const ElementGeometry& g, float alpha) {
    if (text.empty() || fontSize <= 0) return;
    float fade = color.a * alpha;
    if (fade <= 0) return;
    Font& f = FontToDraw(ctx.ui);
    const TextLayout& layout = LayoutForDraw(f, g.rect);
    // Pick the atlas by the size the glyphs reach on screen, so big titles stay sharp.
    Vec2 unitX = g.ToScreen({1, 0}) - g.ToScreen({0, 0});
    Vec2 unitY = g.ToScreen({0, 1}) - g.ToScreen({0, 0});
    float screenScale = std::max(glm::length(unitX), glm::length(unitY));
    int bucket = Font::BucketFor(fontSize * screenScale);
    float k = fontSize / static_cast<float>(bucket);  // bucket pixels -> element units
    std::vector<render::UiVertex>& verts = ctx.vertices;
    verts.clear();
    verts.reserve(layout.glyphs.size() * 6);
    // The background spans the lines' pens from descent to ascent and every glyph's ink.
    const bool boxed = backgroundColor.a > 0;
    const float ascent = boxed ? f.Ascent(fontSize) : 0, descent = boxed ? f.Descent(fontSize) : 0;
    Vec2 lo{1e30f}, hi{-1e30f};
    for (std::size_t i = 0; i < layout.glyphs.size(); ++i) {
        const PlacedGlyph& pg = layout.glyphs[i];
        const AtlasGlyph& ag = AtlasGlyphAt(f, bucket, i);
        Vec2 p0 = pg.pen + ag.offset * k, p1 = p0 + ag.size * k;
        if (boxed) {
            lo = glm::min(lo, glm::min(p0, pg.pen - Vec2(0, descent)));
            hi = glm::max(hi, glm::max(p1, pg.pen + Vec2(0, ascent)));
        }
        if (ag.empty) continue;
        Color c = pg.color;
        c.a *= fade;
        render::UiVertex a{g.ToScreen(p0), ag.uvMin, c};
        render::UiVertex b{g.ToScreen({p1.x, p0.y}), {ag.uvMax.x, ag.uvMin.y}, c};
        render::UiVertex cc{g.ToScreen(p1), ag.uvMax, c};
        render::UiVertex d{g.ToScreen({p0.x, p1.y}), {ag.uvMin.x, ag.uvMax.y}, c};
        for (const render::UiVertex& v : {a, b, cc, a, cc, d}) verts.push_back(v);
    }
    if (boxed && lo.x <= hi.x) {
        Color bg = backgroundColor;
        bg.a *= alpha;
        lo -= Vec2(backgroundPadding);
        hi += Vec2(backgroundPadding);
        render::UiVertex a{g.ToScreen(lo), {0, 0}, bg}, b{g.ToScreen({hi.x, lo.y}), {1, 0}, bg};
        render::UiVertex cc{g.ToScreen(hi), {1, 1}, bg}, d{g.ToScreen({lo.x, hi.y}), {0, 1}, bg};
        const render::UiVertex box[] = {a, b, cc, a, cc, d};
        ctx.list.Add(render::Texture::White(), box, 6);
    }
    if (!verts.empty()) ctx.list.Add(f.AtlasTexture(bucket), verts.data(), verts.size(), true);
}

}  // namespace engine::ui

ENGINE_TYPE(engine::ui::Text, "Text") {
    using engine::ui::Text;
    t.Base<engine::ui::Graphic>();
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize);
    t.Field("alignment", &Text::alignment);
    t.Field("verticalAlignment", &Text::verticalAlignment);
    t.Field("wrap", &Text::wrap);
    t.Field("richText", &Text::richText);
    t.Field("font", &Text::font);
    t.Field("backgroundColor", &Text::backgroundColor).Field("backgroundPadding", &Text::backgroundPadding);
    t.Operation("SetText", &Text::SetText);
}
