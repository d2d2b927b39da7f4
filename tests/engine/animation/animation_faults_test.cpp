/*
 * Feeds the animator controllers and clips with mistakes in them and checks that each mistake
 * reaches the log with its file while the game goes on. A test builds a Rig on one fixture, steps
 * its world and then reads the log beside the pose, the state name or a parameter. Where a count
 * is checked it is exact, so a line repeated on later frames fails as surely as a missing one.
 */
#include <gtest/gtest.h>

#include "tests/engine/animation/animation_test_rig.h"

using animtest::Rig;
using engine::animation::Animator;

namespace {

TEST(AnimationFaults, FaultsInControllerAndClipAreErrorLinesWithFileAndPathAndTheRestPlays) {
    Rig rig("animation/faults.controller.json");
    // Thirty default steps of 1/60 s make 0.5 s, which is past the event at 0.25 s and halfway
    // through the clip, hence x = 1.5 below.
    rig.tw.Step(30);
    for (const char* line :
         {"animation/faulty.clip.json: /events/0/operation: no registered type has an operation 'NoSuchOperation'",
          "animation/faults.controller.json: /layers/0/states/0/transitions/0/conditions/0/parameter: unknown "
          "parameter '_nope'",
          "animation/faulty.clip.json: /tracks/Hips/Tail: no child object 'Hips/Tail' below 'Person'",
          "animation/faults.controller.json: /layers/1/mask/0: no child object 'Hips/Wing' below 'Person'"})
        EXPECT_TRUE(rig.tw.HasError(line)) << line;
    EXPECT_EQ(rig.tw.ErrorCount(), 4);
    // LegL runs from x = 1 to 2 over the looping second; the valid event at 0.25 s has fired.
    EXPECT_NEAR(rig.leg.LocalPosition().x, 1.5f, 1e-4f);
    EXPECT_EQ(rig.receiver->hits, 1);
    EXPECT_EQ(rig.animator->CurrentStateName(), "Walk");
}

// Found by the animation fuzzer: a member of the wrong kind where a text belongs was thrown past the
// reader and ended the game.
TEST(AnimationFaults, MembersOfTheWrongKindAreErrorLinesAndTheControllerStillPlays) {
    Rig rig("animation/wrong_kinds.controller.json");
    rig.tw.Step(3);
    for (const char* line : {"animation/wrong_kinds.controller.json: /parameters/0/type: expected a text",
                             "animation/wrong_kinds.controller.json: /layers/0/name: expected a text"})
        EXPECT_TRUE(rig.tw.HasError(line)) << line;
    EXPECT_EQ(rig.animator->CurrentStateName(), "Walk");
}

TEST(AnimationFaults, AMissingPathIsReportedOnceForEveryAnimatorOfTheController) {
    Rig rig("animation/faults.controller.json");
    // A second object of the same name in the same world, so both animators report to one log; the
    // total must stay at the four lines that one animator gives.
    auto& other = rig.tw.Create("Person");
    rig.tw.Create("LegL", &rig.tw.Create("Hips", &other));
    other.AddComponent<Animator>()->controller = "animation/faults.controller.json";
    rig.tw.Step(3);
    EXPECT_EQ(rig.tw.ErrorCount(), 4);
}

TEST(AnimationFaults, AnUnknownParameterIsOneWarningPerNameAndChangesNothing) {
    Rig rig("animation/tiny.controller.json");
    // Six wrong calls, two in each of three frames, must leave two warnings: one per name.
    for (int i = 0; i < 3; ++i) {
        rig.animator->SetFloat("_nope", 1);
        rig.animator->SetBool(Animator::StringToHash("_speed"), true);  // "_speed" is a float
        rig.tw.Step();
    }
    EXPECT_TRUE(rig.tw.HasWarning("animation/tiny.controller.json: no float parameter '_nope' (set on 'Person')"));
    EXPECT_TRUE(rig.tw.HasWarning("animation/tiny.controller.json: no bool parameter '_speed' (set on 'Person')"));
    EXPECT_EQ(rig.tw.log->Count(engine::LogLevel::Warning), 2);
    // The refused bool has not been turned into a 1 in the float.
    EXPECT_EQ(rig.animator->GetFloat(Animator::StringToHash("_speed")), 0);
}

TEST(AnimationFaults, AMissingControllerIsOneErrorNamingTheFileAndFramesGoOn) {
    Rig rig("animation/none.controller.json");
    rig.tw.Step(3);
    // Setting a parameter without a controller must add no second error, which the count of 1
    // checks.
    rig.animator->SetFloat("_speed", 1);
    EXPECT_TRUE(rig.tw.log->HasContaining(engine::LogLevel::Error, "animation/none.controller.json"));
    EXPECT_EQ(rig.tw.ErrorCount(), 1);
    EXPECT_EQ(rig.animator->CurrentStateName(), "");
}

}  // namespace
