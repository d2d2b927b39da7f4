#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite_library.h"

namespace engine {
class World;
}
namespace engine::render {
class UiDrawList;
}
namespace engine::input {
struct Finger;
}

namespace engine::ui {

class Button;
class Canvas;
class Font;
class Graphic;
class WorldText;

/// The world's UI: keeps the active canvases and world texts, fills the UI draw list in the render
/// phase (cleared first; canvases in draw order, each tree depth first in child order, so later
/// siblings draw on top), answers InputSystem's "over UI" test and routes fingers to buttons.
/// One per world: World::Service<UiSystem>(); canvases make it on first use.
class UiSystem {
public:
    explicit UiSystem(World& world);
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    /// Screen size in pixels (the input system's).
    Vec2 ScreenSize() const;
    /// Scale of overlay canvases (screen pixels per canvas unit) for the current screen.
    float OverlayScale(float matchWidthOrHeight = 0) const;
    /// The project's reference resolution.
    Vec2 ReferenceResolution() const;
    /// The part of the screen (pixels) clear of a phone's status bar and notch at the top and its
    /// gesture bar at the bottom: project.json "safeArea" {"top", "bottom"} as fractions of the screen
    /// height, on screens at least "minAspect" times as tall as wide (taller than the 16:9 ones that
    /// have no notch). The whole screen without the setting, on wider screens, and after an error line
    /// for a bad value.
    Rect SafeRect() const;

    /// The topmost active raycast-target graphic at a screen point (pixels), or null.
    Graphic* Raycast(Vec2 screenPoint);
    bool IsOverUi(Vec2 screenPoint) { return Raycast(screenPoint) != nullptr; }
    /// Screen centre (pixels) of the object of that name, when a graphic on it or under it is drawn and
    /// not fully transparent; nothing when none is on screen.
    std::optional<Vec2> LocateElement(const std::string& name);

    /// Rebuilds the draw list now (the render phase does this every frame).
    void Build(render::UiDrawList& list);

    /// Font by path ("" = the default font); missing files warn once and give the built-in font.
    Font& GetFont(const std::string& path);
    SpriteLibrary& Sprites() { return _sprites; }

    /// Every graphic drawn, in draw order, with the geometry and alpha it is drawn with.
    using Visitor = std::function<void(Graphic&, const ElementGeometry&, float alpha, bool blocksRaycasts)>;
    void ForEachGraphic(const Visitor& visit);

    // Internal: components announce themselves while active.
    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);
    void Add(WorldText& text);
    void Remove(WorldText& text);

private:
    void WalkTree(SceneObject& object, const ElementGeometry& geometry, float alpha, bool blocks,
                  const Visitor& visit);
    void VisitChildren(SceneObject& object, const ElementGeometry& geometry, float alpha, bool blocks,
                       const Visitor& visit);
    void OnFingerDown(const input::Finger& finger);
    void OnFingerUp(const input::Finger& finger);
    Button* ButtonAt(Vec2 screenPoint);

    struct SafeMargins {
        float top = 0, bottom = 0, minAspect = 0;
    };
    SafeMargins ReadSafeMargins() const;

    World& _world;
    mutable std::optional<SafeMargins> _safeMargins;  // read from the project on first use
    /// Active canvases in the order they became active. One that leaves is emptied in place (a crowd's
    /// health bars come and go by the thousand) and the holes are closed at the next walk.
    std::vector<Ref<Canvas>> _canvases;
    std::size_t _canvasHoles = 0;
    void CloseCanvasHoles();
    /// Owners of the active canvases, sorted: scratch of ForEachGraphic, kept for its capacity.
    std::vector<const SceneObject*> _canvasOwners;
    void GatherCanvasOwners();
    bool IsRootCanvas(const Canvas& canvas) const;
    /// A root canvas drawn this walk: where it sorts, and its geometry in the walk's list of them (in
    /// the order gathered, so the place also breaks sort ties). Kept small: the roots are sorted.
    struct Root {
        Canvas* canvas;
        int sortOrder;
        float depth;
        std::size_t geometry;
    };
    // Scratch of ForEachGraphic, kept for their capacity.
    std::vector<Root> _worldRoots, _overlayRoots;
    std::vector<ElementGeometry> _rootGeometries;
    std::vector<Ref<WorldText>> _worldTexts;
    std::map<std::string, std::shared_ptr<Font>> _fonts;
    SpriteLibrary _sprites;
    std::map<int, Ref<Button>> _pressed;  // finger index -> button it went down on
    ScopedConnection _render, _down, _up;
};

}  // namespace engine::ui
