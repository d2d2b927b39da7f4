#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/core/type_registry.h"
#include "engine/render/texture.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/ui_system.h"

namespace engine::ui {

namespace {

// An axis-aligned quad of an element: from corner p0 to corner p1, with their UVs.
struct LocalQuad {
    Vec2 p0, p1, uv0, uv1;
};

// Its corners counter-clockwise from p0, as the triangles a-b-c and a-c-d.
void Quad(std::vector<LocalVertex>& out, Vec2 p0, Vec2 p1, Vec2 uv0, Vec2 uv1) {
    LocalVertex a{p0, uv0}, b{{p1.x, p0.y}, {uv1.x, uv0.y}}, c{p1, uv1}, d{{p0.x, p1.y}, {uv0.x, uv1.y}};
    out.insert(out.end(), {a, b, c, a, c, d});
}

// The same triangles in screen pixels, each corner mapped once: most images (a crowd's health bars)
// are one quad, and need neither the element-unit vertices nor six mappings.
void ScreenQuad(render::UiVertex (&out)[6], const ElementGeometry& g, const LocalQuad& q, Color color) {
    const render::UiVertex a{g.ToScreen(q.p0), q.uv0, color}, b{g.ToScreen({q.p1.x, q.p0.y}), {q.uv1.x, q.uv0.y}, color};
    const render::UiVertex c{g.ToScreen(q.p1), q.uv1, color}, d{g.ToScreen({q.p0.x, q.p1.y}), {q.uv0.x, q.uv1.y}, color};
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = a;
    out[4] = c;
    out[5] = d;
}

// The strip of a Horizontal or Vertical fill of `amount` (in 0..1, above 0).
LocalQuad FillStrip(const Rect& rect, FillMethod method, int origin, float amount) {
    LocalQuad q{rect.min, rect.max, {0, 0}, {1, 1}};
    int axis = method == FillMethod::Horizontal ? 0 : 1;
    if (origin == 0) {
        q.p1[axis] = rect.min[axis] + rect.Size()[axis] * amount;
        q.uv1[axis] = amount;
    } else {
        q.p0[axis] = rect.max[axis] - rect.Size()[axis] * amount;
        q.uv0[axis] = 1 - amount;
    }
    return q;
}

// A point on the border of the square [-1, 1]^2 in the direction of `degrees` (0 = right, ccw).
Vec2 SquareBorder(float degrees) {
    float r = glm::radians(degrees);
    Vec2 d{std::cos(r), std::sin(r)};
    float t = 1.f / std::max(std::abs(d.x), std::abs(d.y));
    return d * t;
}

std::vector<LocalVertex> RadialFill(const Rect& rect, int origin, float amount, bool clockwise) {
    static constexpr float kOriginAngle[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    float start = kOriginAngle[std::clamp(origin, 0, 3)];
    float sweep = amount * 360.f;
    float dir = clockwise ? -1.f : 1.f;
    // Boundary points of the sector: its two edges plus each corner of the square it passes.
    std::vector<float> angles{0};
    for (float corner : {45.f, 135.f, 225.f, 315.f}) {
        float delta = std::fmod(dir * (corner - start) + 720.f, 360.f);
        if (delta > 1e-4f && delta < sweep - 1e-4f) angles.push_back(delta);
    }
    angles.push_back(sweep);
    std::sort(angles.begin(), angles.end());
    auto toRect = [&](Vec2 unit) {
        Vec2 t = (unit + Vec2(1)) * 0.5f;
        return LocalVertex{rect.min + t * rect.Size(), t};
    };
    std::vector<LocalVertex> out;
    LocalVertex center = toRect({0, 0});
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        LocalVertex a = toRect(SquareBorder(start + dir * angles[i]));
        LocalVertex b = toRect(SquareBorder(start + dir * angles[i + 1]));
        if (clockwise) std::swap(a, b);  // keep every triangle counter-clockwise
        out.insert(out.end(), {center, a, b});
    }
    return out;
}

}  // namespace

std::vector<LocalVertex> FillGeometry(const Rect& rect, FillMethod method, int origin, float amount, bool clockwise) {
    std::vector<LocalVertex> out;
    AppendFillGeometry(out, rect, method, origin, amount, clockwise);
    return out;
}

void AppendFillGeometry(std::vector<LocalVertex>& out, const Rect& rect, FillMethod method, int origin, float amount,
                        bool clockwise) {
    amount = math::Clamp01(amount);
    if (amount <= 0) return;
    if (method == FillMethod::Radial360) {
        const std::vector<LocalVertex> sector = RadialFill(rect, origin, amount, clockwise);
        out.insert(out.end(), sector.begin(), sector.end());
        return;
    }
    const LocalQuad q = FillStrip(rect, method, origin, amount);
    Quad(out, q.p0, q.p1, q.uv0, q.uv1);
}

void Image::SetFillAmount(float amount) { fillAmount = math::Clamp01(amount); }

void Image::SetSprite(const std::string& name) {
    sprite = name;
    _resolved = false;
}

void Image::SetTexture(std::shared_ptr<render::Texture> texture) {
    _texture = std::move(texture);
    _codeTexture = static_cast<bool>(_texture);
    _resolved = _codeTexture;
}

namespace {

// Nine quads keeping the corners at `border` units (clamped to half the rectangle).
void Sliced(std::vector<LocalVertex>& out, const Rect& r, float border, float uvBorder) {
    float b = std::min({border, r.Size().x * 0.5f, r.Size().y * 0.5f});
    float xs[4] = {r.min.x, r.min.x + b, r.max.x - b, r.max.x};
    float ys[4] = {r.min.y, r.min.y + b, r.max.y - b, r.max.y};
    float us[4] = {0, uvBorder, 1 - uvBorder, 1};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) Quad(out, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], us[j]}, {us[i + 1], us[j + 1]});
}

Rect FitAspect(const Rect& r, float aspect) {
    Vec2 size = r.Size();
    if (aspect <= 0 || size.x <= 0 || size.y <= 0) return r;
    Vec2 fit = size.x / size.y > aspect ? Vec2(size.y * aspect, size.y) : Vec2(size.x, size.x / aspect);
    Vec2 c = r.Center();
    return {c - fit * 0.5f, c + fit * 0.5f};
}

}  // namespace

void Image::Draw(DrawContext& ctx, const ElementGeometry& g, float alpha) {
    if (!_codeTexture && (!_resolved || _resolvedSprite != sprite)) {
        _texture = ctx.ui.Sprites().Get(sprite);
        _resolvedSprite = sprite;
        _resolved = true;
    }
    Rect rect = g.rect;
    if (preserveAspect && _texture && _texture->Height() > 0)
        rect = FitAspect(rect, static_cast<float>(_texture->Width()) / static_cast<float>(_texture->Height()));

    // One quad unless the image is a radial fill or sliced, whose vertices go to the context's scratch.
    LocalQuad quad{rect.min, rect.max, {0, 0}, {1, 1}};
    bool oneQuad = true;
    std::vector<LocalVertex>& local = ctx.localVertices;
    local.clear();
    if (type == ImageType::Filled) {
        const float amount = math::Clamp01(fillAmount);
        if (amount <= 0) return;
        oneQuad = fillMethod != FillMethod::Radial360;
        if (oneQuad) quad = FillStrip(rect, fillMethod, fillOrigin, amount);
        else AppendFillGeometry(local, rect, fillMethod, fillOrigin, fillAmount, fillClockwise);
    } else if (type == ImageType::Sliced && !_codeTexture && SpriteLibrary::SliceBorder(sprite) > 0 && _texture) {
        float border = SpriteLibrary::SliceBorder(sprite);
        Sliced(local, rect, border, border / static_cast<float>(_texture->Width()));
        oneQuad = false;
    }
    if (!oneQuad && local.empty()) return;
    Color c = color;
    c.a *= alpha;
    if (c.a <= 0) return;
    if (oneQuad) {
        render::UiVertex verts[6];
        ScreenQuad(verts, g, quad, c);
        ctx.list.Add(_texture, verts, 6, false);
        return;
    }
    std::vector<render::UiVertex>& verts = ctx.vertices;
    verts.resize(local.size());
    for (std::size_t i = 0; i < local.size(); ++i) verts[i] = {g.ToScreen(local[i].position), local[i].uv, c};
    ctx.list.Add(_texture, verts.data(), verts.size(), false);
}

}  // namespace engine::ui

ENGINE_TYPE(engine::ui::Image, "Image") {
    using engine::ui::Image;
    t.Base<engine::ui::Graphic>();
    t.Field("sprite", &Image::sprite);
    t.Field("imageType", &Image::type);  // "type" names the component itself in scene files
    t.Field("fillMethod", &Image::fillMethod);
    t.Field("fillOrigin", &Image::fillOrigin);
    t.Field("fillAmount", &Image::fillAmount);
    t.Field("fillClockwise", &Image::fillClockwise);
    t.Field("preserveAspect", &Image::preserveAspect);
    t.Operation("SetFillAmount", &Image::SetFillAmount);
}
