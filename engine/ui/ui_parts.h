#pragma once
// Which of the UI's own component classes a component is, for the walks over every element of every
// canvas each frame. Internal to the UI module.
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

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

namespace detail {
/// Every component of every element is asked about several times a frame, and a frame meets only a
/// handful of classes: a small table indexed by the address of the class's type_info answers most
/// questions with one compare, in front of the map that holds every class met.
struct RecentType {
    const std::type_info* type = nullptr;
    std::uint8_t parts = 0;
};
inline constexpr std::size_t kRecentTypeSlots = 64;
inline RecentType recentTypes[kRecentTypeSlots];
inline RecentType& RecentTypeSlot(const std::type_info* type) {
    return recentTypes[(reinterpret_cast<std::uintptr_t>(type) >> 4) % kRecentTypeSlots];  // they are aligned
}
/// Looks the class up in the map (casting the first time it is met) and fills `slot`.
std::uint8_t LookUpUiParts(const Component& c, RecentType& slot);
}  // namespace detail

/// The UiPart bits of `c`'s class. Read once per dynamic type and remembered: a dynamic_cast between
/// the engine's shared libraries compares type names, and GetComponent makes one per component.
inline std::uint8_t UiPartsOf(const Component& c) {
    const std::type_info* type = &typeid(c);
    detail::RecentType& slot = detail::RecentTypeSlot(type);
    return slot.type == type ? slot.parts : detail::LookUpUiParts(c, slot);
}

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
