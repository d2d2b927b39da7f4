#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/safe_area.h"
#include "engine/ui/ui_parts.h"

namespace engine::ui {

Rect ElementGeometry::ScreenBounds() const {
    Vec2 corners[4] = {ToScreen(rect.min), ToScreen({rect.max.x, rect.min.y}), ToScreen(rect.max),
                       ToScreen({rect.min.x, rect.max.y})};
    Rect r{corners[0], corners[0]};
    for (Vec2 c : corners) {
        r.min = glm::min(r.min, c);
        r.max = glm::max(r.max, c);
    }
    return r;
}

void RectTransform::Place(const Rect& parent, Rect& ownRect, Vec2& pivotInParent) const {
    Vec2 size = parent.Size();
    Vec2 aMin = parent.min + anchorMin * size;
    Vec2 aMax = parent.min + anchorMax * size;
    Vec2 ownSize = (aMax - aMin) + sizeDelta;
    pivotInParent = aMin + (aMax - aMin) * pivot + anchoredPosition;
    ownRect.min = -ownSize * pivot;
    ownRect.max = ownSize * (Vec2(1) - pivot);
}

glm::mat3 ElementMatrix(const SceneObject& object, Vec2 pivotInParent) {
    const Transform& t = object.GetTransform();
    Vec3 x = t.LocalRotation() * Vec3(1, 0, 0);
    Vec3 s = t.LocalScale();
    // Most elements are not turned: the angle is then a zero (of the sign x.y has), whose cosine is 1
    // and sine is that zero, so the trigonometry can be skipped with the same matrix to the bit.
    float c = 1, sn = x.y;
    if (x.y != 0 || !(x.x > 0)) {
        float angle = std::atan2(x.y, x.x);
        c = std::cos(angle);
        sn = std::sin(angle);
    }
    // Columns: translate * rotate * scale.
    return glm::mat3(glm::vec3(c * s.x, sn * s.x, 0), glm::vec3(-sn * s.y, c * s.y, 0),
                     glm::vec3(pivotInParent, 1));
}

namespace {
Canvas* ActiveCanvasOn(const SceneObject& o) {
    for (Canvas* c : o.GetComponents<Canvas>())
        if (c->IsActiveAndEnabled()) return c;
    return nullptr;
}
}  // namespace

std::optional<ElementGeometry> ComputeGeometry(const SceneObject& object) {
    if (!object.ActiveInHierarchy()) return std::nullopt;
    if (Canvas* canvas = ActiveCanvasOn(object); canvas && canvas->IsRoot()) return canvas->RootGeometry();
    Transform* parent = object.GetTransform().Parent();
    if (!parent) return std::nullopt;
    auto parentGeometry = ComputeGeometry(parent->Owner());
    if (!parentGeometry) return std::nullopt;
    return LayOutIn(object, *parentGeometry);
}

Rect LayoutRect(const SceneObject& object, const ElementGeometry& parent) {
    auto* safe = SafeArea::AnyExist() ? FirstPart<SafeArea>(object) : nullptr;
    return safe && safe->Enabled() ? safe->Inset(parent) : parent.rect;
}

ElementGeometry LayOutIn(const SceneObject& object, const ElementGeometry& parent) {
    ElementGeometry g;
    Vec2 pivotInParent{0};
    const Rect within = LayoutRect(object, parent);
    if (auto* rt = FirstPart<RectTransform>(object)) {
        rt->Place(within, g.rect, pivotInParent);
    } else {
        // Fills the rectangle; the pivot stays at the parent's origin, so the rectangle keeps its place.
        g.rect = within;
    }
    g.toScreen = parent.toScreen * ElementMatrix(object, pivotInParent);
    return g;
}

std::optional<ElementGeometry> RectTransform::Geometry() const { return ComputeGeometry(Owner()); }

Rect RectTransform::ScreenRect() const {
    auto g = Geometry();
    return g ? g->ScreenBounds() : Rect{};
}

Vec2 RectTransform::ScreenPosition() const {
    auto g = Geometry();
    return g ? g->ToScreen({0, 0}) : Vec2(0);
}

void RectTransform::SetScreenPosition(Vec2 pixels) {
    Transform* parent = GetTransform().Parent();
    if (!parent) return;
    auto pg = ComputeGeometry(parent->Owner());
    if (!pg) return;
    Rect own;
    Vec2 pivotNow{0};
    Place(LayoutRect(Owner(), *pg), own, pivotNow);
    Vec2 wanted = pg->ToLocal(pixels);
    anchoredPosition += wanted - pivotNow;
}

Vec2 RectTransform::RectSize() const {
    auto g = Geometry();
    return g ? g->rect.Size() : sizeDelta;
}

Canvas* RectTransform::GetCanvas() const {
    for (const Transform* t = &GetTransform(); t; t = t->Parent())
        if (Canvas* c = ActiveCanvasOn(t->Owner())) return c;
    return nullptr;
}

}  // namespace engine::ui

ENGINE_TYPE(engine::ui::RectTransform, "RectTransform") {
    using engine::ui::RectTransform;
    t.Field("anchorMin", &RectTransform::anchorMin);
    t.Field("anchorMax", &RectTransform::anchorMax);
    t.Field("pivot", &RectTransform::pivot);
    t.Field("anchoredPosition", &RectTransform::anchoredPosition);
    t.Field("sizeDelta", &RectTransform::sizeDelta);
}
