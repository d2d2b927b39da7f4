/*
 * Spreads enemies around a target by handing out slots on an outline and counting who holds each.
 * BuildSlots fills every area's slots on creation, from the rectangle or from custom points.
 * RequestSlot then returns an index that the caller passes to GetTargetPosition for its steering
 * point and gives back through ReleaseSlot. The occupant counts are the shared state: they decide
 * both which slot is handed out next and how far out a slot lies.
 */
#include "game/vehicle/target_area_controller.h"

#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace Vortanix {

std::vector<TargetAreaController::Slot> TargetAreaController::RectangleSlots(engine::Vec2 dimensions, int slotCount) {
    std::vector<Slot> slots;
    if (slotCount <= 0) return slots;
    const float x = dimensions.x, y = dimensions.y;
    // The walk runs over an x by y rectangle, half the real size, and the last line scales it to
    // -x..x and -y..y. With dimensions (1, 1) and 8 slots the step is 0.5: the first slot has uv
    // (0.5, 0) and lands at (0, 0, -1), the eighth closes the loop at (-1, 0, -1).
    const float perimeter = 2 * (x + y);
    const float step = perimeter / static_cast<float>(slotCount);
    for (int i = 0; i < slotCount; ++i) {
        float s = static_cast<float>(i + 1) * step;
        engine::Vec2 uv;
        if (s < x)
            uv = {s, 0};
        else if (s < x + y)
            uv = {x, s - x};
        else if (s < 2 * x + y)
            uv = {(2 * x + y) - s, y};
        else
            uv = {0, perimeter - s};
        slots.push_back({engine::Vec3(2 * uv.x - x, 0, 2 * uv.y - y), 0});
    }
    return slots;
}

void TargetAreaController::BuildSlots() {
    for (TargetRectangle& area : targetAreas) {
        if (!area.useCustomPoints) {
            area.slots = RectangleSlots(area.dimensions, area.slotCount);
            continue;
        }
        // Rebuilding starts every count at 0 again, so indices handed out earlier no longer have
        // an occupant behind them.
        area.slots.clear();
        for (auto& point : area.customPoints) {
            // Empty references are skipped, so a slot's index can be lower than that of its custom
            // point.
            if (!point) continue;
            // Stored in local space, the slot follows this object; a later move of the point
            // itself shows only after another BuildSlots.
            area.slots.push_back({GetTransform().InverseTransformPoint(point->GetTransform().Position()), 0});
        }
    }
}

int TargetAreaController::RequestSlot(int targetIndex) {
    if (targetIndex < 0 || targetIndex >= static_cast<int>(targetAreas.size())) return -1;
    auto& slots = targetAreas[targetIndex].slots;
    int best = -1;
    for (int i = 0; i < static_cast<int>(slots.size()); ++i)
        if (best < 0 || slots[i].occupiedCount < slots[best].occupiedCount) best = i;
    // The caller is counted in here, so each successful request needs one ReleaseSlot with the
    // same two indices.
    if (best >= 0) slots[best].occupiedCount++;
    return best;
}

void TargetAreaController::ReleaseSlot(int areaIndex, int slotIndex) {
    // A release with nobody counted in (a slot never taken, or released twice) must not pull the
    // slot's other occupants inward.
    auto* slot = const_cast<Slot*>(FindSlot(areaIndex, slotIndex));
    if (slot && slot->occupiedCount > 0) slot->occupiedCount--;
}

engine::Vec3 TargetAreaController::GetTargetPosition(int areaIndex, int slotIndex) const {
    const Slot* slot = FindSlot(areaIndex, slotIndex);
    // An index of -1 from a failed RequestSlot ends here and yields this object's own position.
    if (!slot) return GetTransform().Position();
    engine::Vec3 p = slot->position;
    float len = glm::length(p);
    // A slot at the local origin has no outward direction; the zero vector avoids a division by
    // zero and keeps it there however many share it.
    engine::Vec3 dir = len <= 0.00001f ? engine::Vec3(0) : p / len;
    float gap = targetAreas[areaIndex].gapPerOccupy;
    // The count includes the asker: a slot at (0, 0, -1) with a gap of 0.5 is at local z -1.5 for
    // one occupant and -2 for two.
    return GetTransform().TransformPoint(p + dir * static_cast<float>(slot->occupiedCount) * gap);
}

const TargetAreaController::Slot* TargetAreaController::FindSlot(int areaIndex, int slotIndex) const {
    if (areaIndex < 0 || areaIndex >= static_cast<int>(targetAreas.size())) return nullptr;
    auto& slots = targetAreas[areaIndex].slots;
    if (slotIndex < 0 || slotIndex >= static_cast<int>(slots.size())) return nullptr;
    return &slots[slotIndex];
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::TargetAreaController::Slot, "Vortanix.TargetAreaController.Slot") {
    using S = Vortanix::TargetAreaController::Slot;
    t.Field("position", &S::position).Field("occupiedCount", &S::occupiedCount);
}
ENGINE_TYPE(Vortanix::TargetAreaController::TargetRectangle, "Vortanix.TargetAreaController.TargetRectangle") {
    using R = Vortanix::TargetAreaController::TargetRectangle;
    t.Field("useCustomPoints", &R::useCustomPoints).Field("dimensions", &R::dimensions);
    t.Field("slotCount", &R::slotCount).Field("gapPerOccupy", &R::gapPerOccupy).Field("gizmoColor", &R::gizmoColor);
    t.Field("customPoints", &R::customPoints).Field("slots", &R::slots);
}
ENGINE_TYPE(Vortanix::TargetAreaController, "Vortanix.TargetAreaController") {
    t.Field("targetAreas", &Vortanix::TargetAreaController::targetAreas);
}
