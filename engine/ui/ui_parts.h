#pragma once
// Which of the UI's own component classes a component is, for the walks over every element of every
// canvas each frame. Internal to the UI module.
#include <cstdint>
#include <type_traits>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace engine::ui {

class Canvas;
class CanvasGroup;
class Graphic;
class RectTransform;
class SafeArea;

enum UiPart : std::uint8_t {
    kGraphicPart = 1,
    kCanvasGroupPart = 2,
    kRectTransformPart = 4,
    kSafeAreaPart = 8,
    kCanvasPart = 16,
};

/// The UiPart bits of `c`'s class. Read once per dynamic type and remembered: a dynamic_cast between
/// the engine's shared libraries compares type names, and GetComponent makes one per component.
std::uint8_t UiPartsOf(const Component& c);

template <class T>
constexpr UiPart PartOf() {
    if constexpr (std::is_same_v<T, Graphic>) return kGraphicPart;
    else if constexpr (std::is_same_v<T, CanvasGroup>) return kCanvasGroupPart;
    else if constexpr (std::is_same_v<T, RectTransform>) return kRectTransformPart;
    else if constexpr (std::is_same_v<T, SafeArea>) return kSafeAreaPart;
    else {
        static_assert(std::is_same_v<T, Canvas>, "not one of the UI parts");
        return kCanvasPart;
    }
}

/// What `o.GetComponent<T>()` answers, for T among the UI parts.
template <class T>
T* FirstPart(const SceneObject& o) {
    for (const auto& c : o.Components())
        if (!c->IsDestroyed() && (UiPartsOf(*c) & PartOf<T>())) return static_cast<T*>(c.get());
    return nullptr;
}

}  // namespace engine::ui
