#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class Transform;
class SceneObject;
}  // namespace engine

namespace Vortanix {

/// Rings of slots around the player's car, one per kind of enemy: each enemy takes the least crowded
/// slot and steers toward it, and a slot moves outward as more enemies share it.
class TargetAreaController : public engine::Component {
public:
    struct Slot {
        engine::Vec3 position{0};  ///< in the target area's local space
        int occupiedCount = 0;
    };
    struct TargetRectangle {
        bool useCustomPoints = false;
        engine::Vec2 dimensions{1, 1};  ///< half width (local x) and half depth (local z)
        int slotCount = 8;
        float gapPerOccupy = 0.5f;
        engine::Color gizmoColor{1, 0, 0, 1};
        std::vector<engine::Ref<engine::SceneObject>> customPoints;
        std::vector<Slot> slots;
    };

    /// Indexed by the enemy kind (car 0, human 1).
    std::vector<TargetRectangle> targetAreas;

    /// Takes the least occupied slot of an area (lowest index on ties) and counts the caller in; -1
    /// when the area does not exist or has no slots.
    int RequestSlot(int targetIndex);
    void ReleaseSlot(int areaIndex, int slotIndex);
    /// World position of a slot, pushed outward by its occupants.
    engine::Vec3 GetTargetPosition(int areaIndex, int slotIndex) const;

    /// Rebuilds the slots of every area from its rectangle or custom points.
    void BuildSlots();
    /// The slots of a rectangle outline: counter-clockwise from one step after the (-x, -y) corner.
    static std::vector<Slot> RectangleSlots(engine::Vec2 dimensions, int slotCount);

    void OnCreated() override { BuildSlots(); }

private:
    const Slot* FindSlot(int areaIndex, int slotIndex) const;
};

}  // namespace Vortanix
