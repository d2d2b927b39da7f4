#include "engine/ui/ui_parts.h"

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/safe_area.h"

namespace engine::ui {

namespace {

std::uint8_t PartsByCasting(const Component& c) {
    std::uint8_t parts = 0;
    if (dynamic_cast<const Graphic*>(&c)) parts |= kGraphicPart;
    if (dynamic_cast<const CanvasGroup*>(&c)) parts |= kCanvasGroupPart;
    if (dynamic_cast<const RectTransform*>(&c)) parts |= kRectTransformPart;
    if (dynamic_cast<const SafeArea*>(&c)) parts |= kSafeAreaPart;
    if (dynamic_cast<const Canvas*>(&c)) parts |= kCanvasPart;
    return parts;
}

// Every component of every element is asked about several times a frame, and a frame meets only a
// handful of classes: a small table indexed by the type_info's address answers most questions with
// one compare, in front of the map that holds every class met.
struct RecentType {
    const std::type_info* type = nullptr;
    std::uint8_t parts = 0;
};
constexpr std::size_t kRecentSlots = 64;

std::size_t RecentSlot(const std::type_info* type) {
    return (reinterpret_cast<std::uintptr_t>(type) >> 4) % kRecentSlots;  // type_info objects are aligned
}

}  // namespace

std::uint8_t UiPartsOf(const Component& c) {
    static RecentType recent[kRecentSlots];
    // Keyed by the type_info object: a class seen through two libraries may have two, each found once.
    static std::unordered_map<const std::type_info*, std::uint8_t> known;
    const std::type_info* type = &typeid(c);
    RecentType& slot = recent[RecentSlot(type)];
    if (slot.type == type) return slot.parts;
    auto it = known.find(type);
    if (it == known.end()) it = known.emplace(type, PartsByCasting(c)).first;
    slot = {type, it->second};
    return it->second;
}

}  // namespace engine::ui
