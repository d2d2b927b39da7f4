/*
 * Checks how slots are laid out around a rectangle and handed out to those who want a place near
 * it. Slots are built first, then requested and released by index, and each slot's occupant count
 * decides both which slot is chosen next and how far out its position lies.
 */
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "game/vehicle/target_area_controller.h"
#include "tests/support/test_world.h"

using Vortanix::TargetAreaController;

namespace {

TEST(TargetAreaTest, RectangleSlotsRunAroundTheOutline) {
    // The dimensions are half extents, so the outline is 4 by 2 with a perimeter of 12, and six
    // slots sit 2 apart. The first lies in the middle of the side at z = -1.
    auto slots = TargetAreaController::RectangleSlots({2, 1}, 6);
    std::vector<engine::Vec3> expected = {{0, 0, -1}, {2, 0, -1}, {2, 0, 1}, {0, 0, 1}, {-2, 0, 1}, {-2, 0, -1}};
    ASSERT_EQ(slots.size(), expected.size());
    for (std::size_t i = 0; i < slots.size(); ++i) {
        EXPECT_NEAR(slots[i].position.x, expected[i].x, 1e-5) << i;
        EXPECT_NEAR(slots[i].position.z, expected[i].z, 1e-5) << i;
    }
}

TEST(TargetAreaTest, RequestsTakeTheLeastOccupiedSlotAndPushItOutward) {
    vxtest::TestWorld tw;
    auto& o = tw.Create("area");
    TargetAreaController* area;
    {
        engine::World::CreationBatch batch(tw.world);
        area = o.AddComponent<TargetAreaController>();
        TargetAreaController::TargetRectangle r;
        r.dimensions = {2, 2};
        r.slotCount = 4;
        r.gapPerOccupy = 0.5f;
        // Added before the batch closes, so the component builds the slots itself when it
        // initialises.
        area->targetAreas.push_back(r);
    }
    std::vector<int> got;
    // Ties go to the lowest index, so the fifth request returns to slot 0 once every slot holds
    // one.
    for (int i = 0; i < 5; ++i) got.push_back(area->RequestSlot(0));
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 0}));
    area->ReleaseSlot(0, 2);
    EXPECT_EQ(area->RequestSlot(0), 2);
    EXPECT_EQ(area->RequestSlot(5), -1);

    // The offset (3, 0, 4) has length 5. Two occupants at a gap of 0.5 push it out by 1 along
    // (0.6, 0, 0.8), giving (3.6, 0, 4.8); the area's own position adds 10 to x.
    area->targetAreas[0].slots[1] = {{3, 0, 4}, 2};
    o.GetTransform().SetPosition({10, 0, 0});
    engine::Vec3 p = area->GetTargetPosition(0, 1);
    EXPECT_NEAR(p.x, 13.6f, 1e-4);
    EXPECT_NEAR(p.z, 4.8f, 1e-4);
}

}  // namespace

namespace {

TEST(TargetAreaTest, ReleasingASlotNobodyHoldsMovesNoOtherSlot) {
    vxtest::TestWorld tw;
    TargetAreaController* area = tw.CreateWith<TargetAreaController>("area");
    TargetAreaController::TargetRectangle r;
    r.slotCount = 4;
    area->targetAreas.push_back(r);
    // The rectangle was added after the component was created, so the slots have to be built
    // explicitly here.
    area->BuildSlots();
    area->RequestSlot(0);
    const engine::Vec3 held = area->GetTargetPosition(0, 0);
    const engine::Vec3 free = area->GetTargetPosition(0, 1);
    // A count must stop at 0. At -1 the slot would be drawn inward by one gap and be preferred
    // over slots that are really free.
    area->ReleaseSlot(0, 1);  // never taken
    area->ReleaseSlot(0, 0);
    area->ReleaseSlot(0, 0);  // twice
    EXPECT_EQ(area->targetAreas[0].slots[0].occupiedCount, 0);
    EXPECT_EQ(area->targetAreas[0].slots[1].occupiedCount, 0);
    EXPECT_NEAR(glm::length(area->GetTargetPosition(0, 1) - free), 0, 1e-5);
    EXPECT_LT(glm::length(area->GetTargetPosition(0, 0)), glm::length(held));
    EXPECT_EQ(area->RequestSlot(0), 0);
    EXPECT_NEAR(glm::length(area->GetTargetPosition(0, 0) - held), 0, 1e-5);
}

}  // namespace
