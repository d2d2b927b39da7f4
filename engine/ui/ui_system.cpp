#include "engine/ui/ui_system.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/paths.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/render/ui_draw_list.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_parts.h"
#include "engine/ui/world_projection.h"
#include "engine/ui/world_text.h"

namespace engine::ui {

UiSystem::UiSystem(World& world) : _world(world) {
    auto& input = world.Service<input::InputSystem>();
    input.overUiTest = [this](Vec2 p) { return IsOverUi(p); };
    input.locateUiElement = [this](const std::string& name) { return LocateElement(name); };
    _down = input.RawFingerDown.Connect([this](const input::Finger& f) { OnFingerDown(f); });
    _up = input.RawFingerUp.Connect([this](const input::Finger& f) { OnFingerUp(f); });
    _render = world.RenderPhase.Connect([this] { Build(_world.Service<render::UiDrawList>()); });
}

UiSystem::~UiSystem() {
    // The input system outlives us (it was made first); leave it no dangling test.
    if (auto* input = _world.FindService<input::InputSystem>()) {
        input->overUiTest = nullptr;
        input->locateUiElement = nullptr;
    }
}

std::optional<Vec2> UiSystem::LocateElement(const std::string& name) {
    // The element counts as on screen when something under it is drawn; its own rectangle is the target.
    std::optional<Vec2> found;
    ForEachGraphic([&](Graphic& graphic, const ElementGeometry&, float alpha, bool) {
        if (found || alpha <= 0) return;
        for (SceneObject* o = &graphic.Owner(); o; o = o->GetTransform().Parent() ? &o->GetTransform().Parent()->Owner() : nullptr) {
            if (o->Name() != name) continue;
            if (auto* rect = o->GetComponent<RectTransform>()) found = rect->ScreenRect().Center();
            return;
        }
    });
    return found;
}

Vec2 UiSystem::ScreenSize() const { return _world.Service<input::InputSystem>().ScreenSize(); }

Vec2 UiSystem::ReferenceResolution() const {
    Vec2 r = _world.Service<AssetDatabase>().Project().referenceResolution;
    return (r.x > 0 && r.y > 0) ? r : Vec2(1080, 1920);
}

Rect UiSystem::SafeRect() const {
    if (!_safeMargins) _safeMargins = ReadSafeMargins();
    const Vec2 screen = ScreenSize();
    if (screen.x <= 0 || screen.y < screen.x * _safeMargins->minAspect) return {{0, 0}, screen};
    return {{0, screen.y * _safeMargins->bottom}, {screen.x, screen.y * (1 - _safeMargins->top)}};
}

UiSystem::SafeMargins UiSystem::ReadSafeMargins() const {
    const auto& raw = _world.Service<AssetDatabase>().Project().raw;
    if (!raw.is_object() || !raw.contains("safeArea")) return {};
    const auto& j = raw["safeArea"];
    auto read = [&](const char* key, float low, float high, float& out) {
        if (!j.contains(key)) return true;
        const auto& v = j[key];
        if (v.is_number() && v.get<float>() >= low && v.get<float>() <= high) {
            out = v.get<float>();
            return true;
        }
        Log::Error(fmt::format("project.json: /safeArea/{}: {} is not a number from {} to {}; the whole screen "
                               "is used",
                               key, v.dump(), low, high));
        return false;
    };
    SafeMargins m;
    if (!j.is_object()) {
        Log::Error("project.json: /safeArea: expected an object with top, bottom and minAspect; the whole screen "
                   "is used");
        return {};
    }
    // Margins past 0.4 each would leave no room for a layout; such a value is a typo.
    if (!read("top", 0, 0.4f, m.top) || !read("bottom", 0, 0.4f, m.bottom) || !read("minAspect", 0, 10, m.minAspect))
        return {};
    return m;
}

float UiSystem::OverlayScale(float match) const { return CanvasScale(ScreenSize(), ReferenceResolution(), match); }

void UiSystem::Add(Canvas& canvas) {
    if (canvas._uiSlot >= 0) Remove(canvas);
    canvas._uiSlot = static_cast<int>(_canvases.size());
    _canvases.emplace_back(&canvas);
}
void UiSystem::Remove(Canvas& canvas) {
    const int slot = canvas._uiSlot;
    canvas._uiSlot = -1;
    if (slot < 0 || slot >= static_cast<int>(_canvases.size()) || _canvases[slot].Get() != &canvas) return;
    _canvases[slot].Reset();
    ++_canvasHoles;
}
void UiSystem::CloseCanvasHoles() {
    // Also drops canvases destroyed without leaving (none should be, but a handle that went empty is one).
    std::erase_if(_canvases, [](const Ref<Canvas>& r) { return !r; });
    for (std::size_t i = 0; i < _canvases.size(); ++i) _canvases[i]->_uiSlot = static_cast<int>(i);
    _canvasHoles = 0;
}
void UiSystem::Add(WorldText& text) { _worldTexts.emplace_back(&text); }
void UiSystem::Remove(WorldText& text) {
    std::erase_if(_worldTexts, [&](const Ref<WorldText>& r) { return !r || r.Get() == &text; });
}

Font& UiSystem::GetFont(const std::string& path) {
    auto it = _fonts.find(path);
    if (it != _fonts.end()) return *it->second;
    std::string full = path.empty() ? kDefaultFontPath : (path[0] == '/' ? path : Paths::Asset(path));
    auto font = Font::LoadTrueType(full);
    if (!font) {
        Log::Warning(full + ": font file not found or unreadable, using the built-in font");
        font = Font::BuiltIn();
    }
    return *(_fonts[path] = font);
}

void UiSystem::VisitChildren(SceneObject& object, const ElementGeometry& geometry, float alpha, bool blocks,
                             const Visitor& visit) {
    for (Transform* child : object.GetTransform().Children()) {
        SceneObject& o = child->Owner();
        if (!o.ActiveInHierarchy() || o.IsDestroyed()) continue;
        WalkTree(o, LayOutIn(o, geometry), alpha, blocks, visit);
    }
}

void UiSystem::WalkTree(SceneObject& object, const ElementGeometry& geometry, float alpha, bool blocks,
                        const Visitor& visit) {
    // Straight over the components rather than GetComponents (a vector per object and kind, for every
    // element of every health bar each frame); by index, so a visitor that adds one cannot upset it.
    const auto& components = object.Components();
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (!(UiPartsOf(*c) & kCanvasGroupPart) || c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        auto* group = static_cast<CanvasGroup*>(c);
        alpha *= group->alpha;
        blocks = blocks && group->blocksRaycasts;
    }
    for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if ((UiPartsOf(*c) & kGraphicPart) && !c->IsDestroyed() && c->IsActiveAndEnabled())
            visit(*static_cast<Graphic*>(c), geometry, alpha, blocks);
    }
    VisitChildren(object, geometry, alpha, blocks, visit);
}

void UiSystem::GatherCanvasOwners() {
    _canvasOwners.clear();
    for (const auto& ref : _canvases)
        if (Canvas* c = ref.Get(); c && c->IsActiveAndEnabled()) _canvasOwners.push_back(&c->Owner());
    std::sort(_canvasOwners.begin(), _canvasOwners.end());
}

bool UiSystem::IsRootCanvas(const Canvas& canvas) const {
    for (const Transform* t = canvas.GetTransform().Parent(); t; t = t->Parent())
        if (std::binary_search(_canvasOwners.begin(), _canvasOwners.end(), &t->Owner())) return false;
    return true;
}

void UiSystem::ForEachGraphic(const Visitor& visit) {
    // The kept lists are taken for this walk and handed back after it, so a visitor that walks again
    // gets lists of its own.
    std::vector<Root> world = std::move(_worldRoots), overlay = std::move(_overlayRoots);
    std::vector<ElementGeometry> geometries = std::move(_rootGeometries);
    world.clear();
    overlay.clear();
    geometries.clear();
    if (_canvasHoles > 0) CloseCanvasHoles();
    // A canvas is a root when no object above it carries an active canvas. Asked of every canvas each
    // frame (a health bar per unit), so the owners are gathered once instead of each canvas searching
    // every component of its parents.
    GatherCanvasOwners();
    // The camera and the screen, read once for every canvas and text of the walk.
    const ScreenProjector projector(_world);
    const Vec2 screen = ScreenSize();
    const Vec2 reference = ReferenceResolution();
    // Canvases mostly share one match setting (a crowd's health bars all have theirs), so the scale of
    // the last one is kept for the next.
    float scaleMatch = 0, scale = CanvasScale(screen, reference, scaleMatch);
    for (const auto& ref : _canvases) {
        Canvas* c = ref.Get();
        if (!c || !c->IsActiveAndEnabled() || !IsRootCanvas(*c)) continue;
        if (c->matchWidthOrHeight != scaleMatch) {
            scaleMatch = c->matchWidthOrHeight;
            scale = CanvasScale(screen, reference, scaleMatch);
        }
        float depth = 0;
        auto geometry = c->RootGeometry(projector, screen, scale, depth);
        if (!geometry) continue;  // a world canvas off camera draws nothing
        (c->renderMode == CanvasRenderMode::WorldSpace ? world : overlay).push_back({c, c->sortOrder, depth, geometries.size()});
        geometries.push_back(*geometry);
    }
    // Far world canvases first, so near health bars cover far ones; the order gathered breaks ties,
    // which keeps the sort stable without the buffer a stable sort allocates.
    std::sort(world.begin(), world.end(), [](const Root& a, const Root& b) {
        if (a.sortOrder != b.sortOrder) return a.sortOrder < b.sortOrder;
        if (a.depth != b.depth) return a.depth > b.depth;
        return a.geometry < b.geometry;
    });
    std::sort(overlay.begin(), overlay.end(), [](const Root& a, const Root& b) {
        return a.sortOrder != b.sortOrder ? a.sortOrder < b.sortOrder : a.geometry < b.geometry;
    });
    auto walkRoot = [&](const Root& r) { WalkTree(r.canvas->Owner(), geometries[r.geometry], 1.f, true, visit); };
    for (const Root& r : world) walkRoot(r);
    const float overlayScale = CanvasScale(screen, reference, 0);
    // By index: drawing adds and removes no text.
    for (std::size_t i = 0; i < _worldTexts.size(); ++i) {
        WorldText* t = _worldTexts[i].Get();
        if (!t || !t->IsActiveAndEnabled()) continue;
        if (auto g = t->Geometry(projector, overlayScale)) visit(*t, *g, 1.f, true);
    }
    for (const Root& r : overlay) walkRoot(r);
    _worldRoots = std::move(world);
    _overlayRoots = std::move(overlay);
    _rootGeometries = std::move(geometries);
}

void UiSystem::Build(render::UiDrawList& list) {
    auto growth = [this] {
        int n = 0;
        for (auto& [path, font] : _fonts) n += font->GrowCount();
        return n;
    };
    // A font atlas that grows mid-build moves the UVs of glyphs drawn before; draw again then.
    for (int attempt = 0; attempt < 2; ++attempt) {
        int before = growth();
        list.Clear();
        DrawContext ctx{list, *this, OverlayScale(), {}, {}};
        ForEachGraphic([&](Graphic& g, const ElementGeometry& geometry, float alpha, bool) {
            // Faded-out graphics (hidden health bars, most of a crowd's) add nothing to the frame.
            if (alpha * g.Alpha() > 0) g.Draw(ctx, geometry, alpha);
        });
        if (growth() == before) break;
    }
    for (auto& [path, font] : _fonts) font->Flush();
}

Graphic* UiSystem::Raycast(Vec2 p) {
    Graphic* top = nullptr;
    ForEachGraphic([&](Graphic& g, const ElementGeometry& geometry, float, bool blocks) {
        if (g.raycastTarget && blocks && geometry.ContainsScreenPoint(p)) top = &g;
    });
    return top;
}

Button* UiSystem::ButtonAt(Vec2 p) {
    Graphic* hit = Raycast(p);
    if (!hit) return nullptr;
    for (const Transform* t = &hit->GetTransform(); t; t = t->Parent())
        for (Button* b : t->Owner().GetComponents<Button>())
            if (b->IsActiveAndEnabled()) return b;
    return nullptr;
}

void UiSystem::OnFingerDown(const input::Finger& finger) {
    if (Button* b = ButtonAt(finger.screenPosition)) _pressed[finger.index] = Ref<Button>(b);
}

void UiSystem::OnFingerUp(const input::Finger& finger) {
    auto it = _pressed.find(finger.index);
    if (it == _pressed.end()) return;
    Button* pressed = it->second.Get();
    _pressed.erase(it);
    if (pressed && ButtonAt(finger.screenPosition) == pressed) pressed->Press();
}

}  // namespace engine::ui
