// The shipped player's car with the close-range and area weapons: every slot switches on and off
// through the rig with its behaviour, and the wrecking ball's ropes keep their length while the car
// swerves.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/physics/rigidbody.h"
#include "engine/physics/rope.h"
#include "engine/scene/instantiate.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "game/weapons/area/fire_trail.h"
#include "game/weapons/area/mine_spawner.h"
#include "game/weapons/area/poison_area_creator.h"
#include "game/weapons/area/rocket_box.h"
#include "game/weapons/close_range/saw_controller.h"
#include "game/weapons/close_range/shield_controller.h"
#include "game/weapons/close_range/wreck_ball_controller.h"
#include "tests/support/test_world.h"

namespace {

using engine::Quat;
using engine::Vec3;
using Vortanix::WeaponType;

const engine::TemplateRef kCar{"templates/player_car.json"};

// Switches the slots on one after another without switching the earlier ones off, so when the
// first loop ends all seven weapons run at once on the same car.
TEST(ArsenalContent, EverySlotSwitchesOnAndOffWithItsBehaviour) {
    vxtest::TestWorld tw;
    engine::SceneObject* car = engine::Instantiate(tw.world, kCar, Vec3(0, 0.1f, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(car, nullptr);
    auto* rig = car->GetComponent<RCarController>();
    ASSERT_EQ(rig->WeaponControllers.size(), 7u);
    auto& w = rig->WeaponControllers;
    EXPECT_NE(w.at(WeaponType::SideSaw)->GetComponent<SawController>(), nullptr);
    EXPECT_NE(w.at(WeaponType::WreckBall)->GetComponent<WreckBallController>(), nullptr);
    EXPECT_NE(w.at(WeaponType::Shield)->GetComponent<ShieldController>(), nullptr);
    EXPECT_NE(w.at(WeaponType::MineSpawner)->GetComponent<MineSpawner>(), nullptr);
    // This slot carries two behaviours on one object, the trail and the poison area creator, so
    // both are looked up under the same key.
    EXPECT_NE(w.at(WeaponType::FireTrail)->GetComponent<FireTrail>(), nullptr);
    EXPECT_NE(w.at(WeaponType::FireTrail)->GetComponent<PoisonAreaCreator>(), nullptr);
    EXPECT_NE(w.at(WeaponType::RocketLauncher)->GetComponent<RocketBox>(), nullptr);
    // The cast relies on the enum values 0 to 6 being exactly the keys of the slots. The count of
    // 7 asserted above guards this loop and the one that switches off.
    for (int i = 0; i < 7; ++i) {
        const auto type = static_cast<WeaponType>(i);
        SCOPED_TRACE(i);
        EXPECT_FALSE(w.at(type)->Owner().ActiveSelf()) << "the car starts unarmed";
        rig->ActivateWeapon(type, true);
        tw.Step(3);
        EXPECT_TRUE(w.at(type)->Owner().ActiveInHierarchy());
        EXPECT_TRUE(w.at(type)->IsWorking());
    }
    EXPECT_TRUE(w.at(WeaponType::Shield)->GetComponent<ShieldController>()->IsActive());
    tw.StepSeconds(2);
    EXPECT_EQ(tw.ErrorCount(), 0);
    for (int i = 0; i < 7; ++i) {
        const auto type = static_cast<WeaponType>(i);
        // No step runs between the call and the check, so switching off has to take effect within
        // the call itself.
        rig->ActivateWeapon(type, false);
        EXPECT_FALSE(w.at(type)->Owner().ActiveInHierarchy());
    }
    EXPECT_FALSE(w.at(WeaponType::Shield)->GetComponent<ShieldController>()->IsActive());
    tw.Step(3);
    EXPECT_EQ(tw.ErrorCount(), 0);
}

TEST(ArsenalContent, BallRopesKeepTheirLengthWhileTheCarSwerves) {
    vxtest::TestWorld tw;
    engine::SceneObject* car = engine::Instantiate(tw.world, kCar, Vec3(0, 0.1f, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(car, nullptr);
    auto* body = car->GetComponent<engine::physics::Rigidbody>();
    // As a kinematic body the car isn't pulled off course by the ropes, so it follows exactly the
    // path computed in the loop.
    body->isKinematic = true;  // driven here along a weaving path
    auto* rig = car->GetComponent<RCarController>();
    rig->ActivateWeapon(WeaponType::WreckBall, true);
    // Only the type is set. The upgrade brings out the second rope, which is why two are expected
    // below.
    Vortanix::Consumables::WeaponUpgrade more;
    more.weaponUpgradeType = Vortanix::Consumables::MoreCount;
    rig->WeaponControllers.at(WeaponType::WreckBall)->UpgradeWeapon(more);
    tw.Step(2);
    // Collected once, after the upgrade and two steps. The pointers are used through the whole
    // drive, so the ropes must not be destroyed or rebuilt meanwhile.
    auto ropes = car->GetComponentsInChildren<engine::physics::Rope>();
    ASSERT_EQ(ropes.size(), 2u);
    float worst = 0;
    Vec3 position(0, 0.1f, 0);
    float heading = 0;
    for (int step = 0; step < 250; ++step) {
        const float t = static_cast<float>(step) * 0.02f;
        heading = 1.2f * std::sin(t * 2.5f);  // hard left and right, about twice a second
        // Each step covers 12 * 0.02 = 0.24 units whatever the heading. Heading 0 runs along +z
        // and a positive one leans to +x, the same sense as the rotation about y below, so the car
        // points where it goes.
        position += Vec3(std::sin(heading), 0, std::cos(heading)) * (12.f * 0.02f);
        body->MovePosition(position);
        body->MoveRotation(glm::angleAxis(heading, Vec3(0, 1, 0)));
        tw.Step(1, 0.02);
        for (auto* rope : ropes) {
            ASSERT_TRUE(rope->IsRunning());
            // Relative error, with stretch and shortening counted alike: a path of 4.1 on a rope
            // of length 4 gives 0.025. The largest value over both ropes and all 250 steps is
            // kept.
            worst = std::max(worst, std::abs(rope->PathLength() / rope->length - 1));
        }
    }
    EXPECT_LT(worst, 0.05f) << "the path from the hitch to the ball stays within 5 % of the rope's length";
}

}  // namespace
