/*
 * Finds which UI classes a component belongs to by casting once per dynamic type, then answers
 * from a map. UiPartsOf calls in here only when its slot holds another type.
 */
#include "engine/ui/ui_parts.h"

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
    // The cast also accepts derived classes, so a Text sets kGraphicPart.
    if (dynamic_cast<const Graphic*>(&c)) parts |= kGraphicPart;
    if (dynamic_cast<const CanvasGroup*>(&c)) parts |= kCanvasGroupPart;
    if (dynamic_cast<const RectTransform*>(&c)) parts |= kRectTransformPart;
    if (dynamic_cast<const SafeArea*>(&c)) parts |= kSafeAreaPart;
    if (dynamic_cast<const Canvas*>(&c)) parts |= kCanvasPart;
    return parts;
}

}  // namespace

namespace detail {

std::uint8_t LookUpUiParts(const Component& c, RecentType& slot) {
    // Keyed by the type_info object: a class seen through two libraries may have two, each found once.
    static std::unordered_map<const std::type_info*, std::uint8_t> known;
    const std::type_info* type = &typeid(c);
    auto it = known.find(type);
    if (it == known.end()) it = known.emplace(type, PartsByCasting(c)).first;
    // Overwrites whichever class held the slot; that one is found in the map next time, without
    // new casts. A result of 0 is remembered too.
    slot = {type, it->second};
    return it->second;
}

}  // namespace detail

}  // namespace engine::ui
