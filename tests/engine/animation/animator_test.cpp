#include <gtest/gtest.h>

#include <vector>

#include "engine/core/math.h"
#include "tests/engine/animation/animation_test_rig.h"

using animtest::Rig;
using engine::animation::Animator;

namespace {

constexpr const char* kTiny = "animation/tiny.controller.json";

// Idle, walk and run hold LegL at x = 0, 1 and 3 at thresholds 0, 1 and 3 of "_speed".
TEST(AnimatorBlend, ClipsMixLinearlyBetweenTheNeighbouringThresholdsOfTheParameter) {
    struct Case {
        float speed, legX;
    };
    for (Case c : {Case{-1, 0}, Case{0, 0}, Case{0.5f, 0.5f}, Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{6, 3}}) {
        Rig rig(kTiny);
        rig.animator->SetFloat("_speed", c.speed);
        rig.tw.Step();
        EXPECT_NEAR(rig.leg.LocalPosition().x, c.legX, 1e-5f) << "_speed " << c.speed;
        EXPECT_EQ(rig.animator->CurrentStateName(), "Move");
    }
}

// The strike layer (mask: ArmR) plays a clip holding ArmR and LegL at x = 10 over walking (x = 1).
TEST(AnimatorLayers, AnUpperLayerMixesByItsWeightOnlyOnItsMaskAndFiresEventsOnlyWithWeight) {
    for (float w : {0.f, 0.25f, 1.f}) {
        Rig rig(kTiny);
        rig.animator->SetFloat("_speed", 1);
        rig.animator->SetBool("_strike", true);
        rig.animator->SetLayerWeight(1, w);
        rig.tw.Step();
        EXPECT_EQ(rig.animator->CurrentStateName(1), "Strike");
        EXPECT_FLOAT_EQ(rig.animator->GetLayerWeight(1), w);
        EXPECT_NEAR(rig.arm.LocalPosition().x, 1 + 9 * w, 1e-5f) << "weight " << w;
        EXPECT_NEAR(rig.leg.LocalPosition().x, 1, 1e-5f) << "weight " << w;
        rig.tw.StepSeconds(0.6);  // past the hit at 0.5 s
        EXPECT_EQ(rig.receiver->hits, w > 0 ? 1 : 0) << "weight " << w;
    }
}

TEST(AnimatorTransitions, ATriggerStartsOneCrossFadeOverItsDurationAndIsConsumed) {
    Rig rig(kTiny);
    rig.tw.Step();
    rig.animator->SetTrigger("_fall");
    rig.tw.Step();
    EXPECT_EQ(rig.animator->CurrentStateName(), "Fallen");
    EXPECT_FALSE(rig.animator->GetBool(Animator::StringToHash("_fall")));
    EXPECT_NEAR(rig.leg.LocalPosition().x, 0, 1e-5f);  // the fade has only begun
    rig.tw.Step(15);                                   // 0.25 s of a 0.5 s fade from x = 0 to -5
    EXPECT_NEAR(rig.leg.LocalPosition().x, -2.5f, 1e-3f);
    rig.tw.StepSeconds(1);
    EXPECT_NEAR(rig.leg.LocalPosition().x, -5, 1e-5f);
    // Fallen leads back to Move on the same trigger: still there, so the one trigger started one transition.
    EXPECT_EQ(rig.animator->CurrentStateName(), "Fallen");
}

TEST(AnimatorTransitions, AnIntConditionCutsToAStateThatLeavesAtItsExitTime) {
    Rig rig(kTiny);
    rig.animator->SetInteger("_mode", 2);
    rig.tw.Step();
    EXPECT_EQ(rig.animator->CurrentStateName(), "Flinch");
    EXPECT_NEAR(rig.leg.LocalPosition().x, 7, 1e-5f);
    rig.animator->SetInteger("_mode", 0);
    rig.tw.Step(24);  // 0.4 s of the 0.5 s clip
    EXPECT_EQ(rig.animator->CurrentStateName(), "Flinch");
    rig.tw.Step(12);
    EXPECT_EQ(rig.animator->CurrentStateName(), "Move");
}

// Idle turns Head from 0 to 90 degrees of yaw over its first half second.
TEST(Animator, KeysInterpolateAndADisabledAnimatorFreezesThePoseThenResumesWholly) {
    Rig rig(kTiny);
    rig.tw.Step(15);
    EXPECT_NEAR(engine::math::ToEuler(rig.head.LocalRotation()).y, 45, 0.1f);
    const engine::Quat frozen = rig.head.LocalRotation();
    rig.animator->SetEnabled(false);
    rig.tw.StepSeconds(0.2);
    EXPECT_EQ(rig.head.LocalRotation(), frozen);
    rig.leg.SetLocalPosition({5, 0, 0});  // moved by other code (a ragdoll) while off
    rig.animator->SetEnabled(true);
    rig.tw.Step();
    EXPECT_EQ(rig.leg.LocalPosition(), engine::Vec3(0));  // the unchanging idle pose is put back
    // Resumed one frame on (48 degrees; had it kept time while disabled it would be past 80). Rotation keys
    // blend normalised-linearly, a fraction of a degree off an even turn between keys.
    EXPECT_NEAR(engine::math::ToEuler(rig.head.LocalRotation()).y, 48, 0.5f);
}

TEST(Animator, AnUnchangingPoseIsNotWrittenAgain) {
    Rig rig(kTiny);
    rig.animator->SetFloat("_speed", 1);
    rig.tw.Step();
    const auto version = rig.leg.Version();
    rig.tw.Step(5);
    EXPECT_EQ(rig.leg.Version(), version);
}

// Every third frame the animator catches up by all the time since its last update, so at those frames
// the pose is the one of an animator updated every frame; in between it holds. Clip events passed
// meanwhile fire at the next update, each as often as at the full rate.
TEST(Animator, AnUpdateIntervalHoldsThePoseBetweenUpdatesAndCatchesUpWithTheTimeAndEvents) {
    std::vector<float> everyFrame;
    {
        Rig rig(kTiny);
        for (int i = 0; i < 24; ++i) {
            rig.tw.Step();
            everyFrame.push_back(engine::math::ToEuler(rig.head.LocalRotation()).y);
        }
    }
    Rig rig(kTiny);
    rig.animator->SetUpdateInterval(3);
    EXPECT_EQ(rig.animator->UpdateInterval(), 3);
    int updates = 0;
    float held = engine::math::ToEuler(rig.head.LocalRotation()).y;
    for (int i = 0; i < 24; ++i) {
        rig.tw.Step();
        const float yaw = engine::math::ToEuler(rig.head.LocalRotation()).y;
        if (yaw != held) {
            ++updates;
            EXPECT_NEAR(yaw, everyFrame[static_cast<std::size_t>(i)], 1e-3f) << "frame " << i;
        }
        held = yaw;
    }
    EXPECT_EQ(updates, 8);  // the yaw turns over these 0.4 s, so every update shows
    rig.animator->SetUpdateInterval(0);
    EXPECT_EQ(rig.animator->UpdateInterval(), 1);

    Rig events("animation/events.controller.json");  // Hit at 0 of a 1 s loop, HitWith at 0.6 s
    events.animator->SetUpdateInterval(4);
    events.tw.Step(150);  // 2.5 s
    EXPECT_EQ(events.receiver->hits, 3);
    EXPECT_EQ(events.receiver->hitsWith, 2);
}

}  // namespace
