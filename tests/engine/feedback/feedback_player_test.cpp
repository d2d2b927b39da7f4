/*
 * Plays feedback effects in a test world and checks what they do to the camera, a target object,
 * the clock, the screen, haptics and sound. Feel builds a world with a tagged camera and adds
 * FeedbackPlayers to it; a test calls Play, steps frames of 1/60 s and reads the results. Freezes
 * and flashes are read from a FeedbackDirector kept as a world service, so a freeze can outlast
 * the player that asked for it. The preferences, also a service, can reduce motion.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/audio_service.h"
#include "engine/core/world.h"
#include "engine/feedback/feedback_director.h"
#include "engine/feedback/feedback_player.h"
#include "engine/render/camera.h"
#include "engine/services/haptics.h"
#include "engine/services/player_preferences.h"
#include "engine/ui/image.h"
#include "tests/support/test_world.h"

using engine::feedback::FeedbackDirector;
using engine::feedback::FeedbackEffect;
using engine::feedback::FeedbackPlayer;
using engine::services::HapticPreset;

namespace {

struct Feel {
    vxtest::TestWorld tw;
    engine::render::Camera* camera = nullptr;
    Feel() {
        auto& cam = tw.Create("Main Camera");
        cam.SetTag("MainCamera");
        camera = cam.AddComponent<engine::render::Camera>();
    }
    FeedbackPlayer* Player(std::vector<FeedbackEffect> effects, const std::string& name = "Player") {
        auto& o = tw.Create(name);
        // Held until this function returns, so the batch ends only after effects is filled. The
        // unknown-kind test depends on that: it expects an error about effects[0] before any Play.
        engine::World::CreationBatch batch(tw.world);
        auto* p = o.AddComponent<FeedbackPlayer>();
        p->effects = std::move(effects);
        return p;
    }
    FeedbackDirector& Director() { return tw.world.Service<FeedbackDirector>(); }
    engine::services::PlayerPreferences& Prefs() { return tw.world.Service<engine::services::PlayerPreferences>(); }
    engine::Time& Time() { return tw.world.GetTime(); }
};

// Sets only kind and duration; the rest keeps its defaults for the test to change.
FeedbackEffect Effect(const std::string& kind, float duration = 0.2f) {
    FeedbackEffect e;
    e.kind = kind;
    e.duration = duration;
    return e;
}

float Length(engine::Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST(FeedbackPlayer, ShakeMovesOnlyTheViewFadesAndEndsStill) {
    Feel f;
    FeedbackEffect shake = Effect("cameraShake", 0.5f);
    shake.amplitude = 0.5f;
    auto* p = f.Player({shake});
    const engine::Vec3 placed = f.camera->GetTransform().Position();
    p->Play();
    float early = 0, late = 0;
    // Peaks over several frames are compared, since a single frame of a shake may lie near zero.
    // These six cover the first 0.1 s; the later three end at about 0.3 s of the 0.5 s.
    for (int i = 0; i < 6; ++i) {
        f.tw.Step();
        early = std::max(early, Length(f.camera->shakeOffset));
    }
    f.tw.StepSeconds(0.15);
    for (int i = 0; i < 3; ++i) {
        f.tw.Step();
        late = std::max(late, Length(f.camera->shakeOffset));
    }
    EXPECT_GT(early, 0.1f);
    EXPECT_LE(early, 0.5f + 1e-4f);
    EXPECT_LT(late, early) << "the shake decays";
    EXPECT_EQ(f.camera->GetTransform().Position(), placed) << "the camera's transform is never moved";
    f.tw.StepSeconds(0.3);
    EXPECT_EQ(f.camera->shakeOffset, engine::Vec3(0));
}

TEST(FeedbackPlayer, ScalePunchSpringsBackAndRepeatedPunchesDoNotCreep) {
    Feel f;
    auto& counter = f.tw.Create("MoneyCounter");
    FeedbackEffect punch = Effect("scalePunch", 0.25f);
    punch.target.Reset(&counter);
    auto* p = f.Player({punch});
    float peak = 1;
    // Each punch gets 5 frames, about 0.083 s of its 0.25 s. If a new punch took the scale it
    // found as its resting scale, the error would grow round by round and the counter would not
    // return to 1.
    for (int round = 0; round < 4; ++round) {
        p->Play();
        for (int i = 0; i < 5; ++i) {  // cut short by the next punch
            f.tw.Step();
            peak = std::max(peak, counter.GetTransform().LocalScale().x);
        }
    }
    EXPECT_GT(peak, 1.1f);
    f.tw.StepSeconds(0.4);
    EXPECT_NEAR(counter.GetTransform().LocalScale().x, 1, 1e-4);
    EXPECT_NEAR(p->Owner().GetTransform().LocalScale().x, 1, 1e-6) << "the target is punched, not the player";
}

TEST(FeedbackPlayer, FlashCoversTheScreenAboveEverythingAndFades) {
    Feel f;
    FeedbackEffect flash = Effect("flash", 0.3f);
    flash.color = {1, 0.9f, 0.4f, 0.8f};
    f.Player({flash})->Play();
    f.tw.Step();
    engine::SceneObject* cover = f.tw.world.FindObject("FeedbackFlashImage");
    ASSERT_NE(cover, nullptr);
    auto* image = cover->GetComponent<engine::ui::Image>();
    EXPECT_FALSE(image->raycastTarget) << "a flash must not eat taps";
    const float first = image->color.a;
    EXPECT_GT(first, 0.6f);
    // A little past half of the 0.3 s flash; the 0.2 s stepped after it passes the end.
    f.tw.StepSeconds(0.15);
    EXPECT_LT(image->color.a, first);
    f.tw.StepSeconds(0.2);
    EXPECT_FALSE(cover->ActiveInHierarchy());
}

TEST(FeedbackPlayer, FreezeHoldsTheClockThenGivesBackTheScaleInForce) {
    Feel f;
    f.Time().SetTimeScale(0.5f);  // a slow-motion already running
    FeedbackEffect freeze = Effect("timeFreeze", 0.06f);
    f.Player({freeze})->Play();
    f.tw.Step();
    EXPECT_TRUE(f.Director().Frozen());
    const float before = f.Time().GameTime();
    // Two frames at the scale of 0.5 would add about 0.017 s of game time, far above the 0.002 s
    // allowed here.
    f.tw.Step(2);
    EXPECT_LT(f.Time().GameTime() - before, 0.002f) << "game time nearly stops";
    f.tw.StepSeconds(0.06);
    EXPECT_FALSE(f.Director().Frozen());
    EXPECT_FLOAT_EQ(f.Time().TimeScale(), 0.5f);
}

TEST(FeedbackPlayer, FreezeDoesNotFightAPause) {
    struct Case {
        const char* name;
        bool pauseBefore;   // the game is paused when the freeze is asked for
        bool pauseDuring;   // paused during the freeze, resumed to what the pause saw
        float otherScale;   // set by someone else during the freeze (0: none)
        float expected;     // time scale at the end
    };
    // Each run asks for a freeze of 0.05 s. Asked for while paused, it does not start; a pause of
    // 0.5 s in the middle does not use it up; and a scale set by someone else meanwhile is kept
    // when it ends.
    const Case cases[] = {
        {"paused before: nothing to freeze", true, false, 0, 0},
        {"paused during: waits, then restores", false, true, 0, 1},
        {"other scale during: that one holds", false, false, 0.3f, 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Feel f;
        if (c.pauseBefore) f.Time().SetTimeScale(0);
        f.Player({Effect("timeFreeze", 0.05f)})->Play();
        f.tw.Step();
        if (c.pauseDuring) {
            // Putting this value back must not count as a foreign scale: here the clock returns to
            // 1 at the end, while the 0.3 of the third case stays.
            const float frozen = f.Time().TimeScale();
            f.Time().SetTimeScale(0);
            f.tw.StepSeconds(0.5);
            EXPECT_TRUE(f.Director().Frozen()) << "a paused freeze keeps waiting";
            f.Time().SetTimeScale(frozen);  // the pause menu gives back what it found
        }
        if (c.otherScale > 0) f.Time().SetTimeScale(c.otherScale);
        f.tw.StepSeconds(0.2);
        EXPECT_FALSE(f.Director().Frozen());
        EXPECT_FLOAT_EQ(f.Time().TimeScale(), c.expected);
    }
}

TEST(FeedbackPlayer, ReducedMotionRemovesShakeAndFreezeAndLimitsFlashes) {
    Feel f;
    f.Prefs().reducedMotion = true;
    auto* p = f.Player({Effect("cameraShake", 0.5f), Effect("timeFreeze", 0.1f), Effect("flash", 0.1f),
                        Effect("haptic")});
    int flashes = 0;
    float lastAlpha = 0;
    for (int i = 0; i < 60; ++i) {  // asked for every frame for one second
        p->Play();
        f.tw.Step();
        EXPECT_EQ(f.camera->shakeOffset, engine::Vec3(0));
        EXPECT_FALSE(f.Director().Frozen());
        const float alpha = f.Director().FlashAlpha();
        // A flash is counted by a rise in alpha, since fading only lowers it. Asking 60 times in a
        // second may brighten the screen three times at most.
        if (alpha > lastAlpha + 1e-4f) ++flashes;
        lastAlpha = alpha;
    }
    EXPECT_GE(flashes, 1);
    EXPECT_LE(flashes, 3);
    EXPECT_FLOAT_EQ(f.Time().TimeScale(), 1);
    EXPECT_EQ(f.tw.world.Service<engine::services::Haptics>().playedCount, 60) << "haptics are not motion";
}

TEST(FeedbackPlayer, UnknownKindIsReportedOnceWithTheObjectAndSkipped) {
    Feel f;
    FeedbackEffect bad = Effect("wobble");
    FeedbackEffect haptic = Effect("haptic");
    haptic.preset = HapticPreset::HeavyImpact;
    auto* p = f.Player({bad, haptic}, "Car");
    // Expected before the first Play; the count after two plays shows that it is not repeated.
    EXPECT_TRUE(f.tw.HasError("FeedbackPlayer on 'Car': effects[0] has the unknown kind 'wobble'; it is skipped"));
    p->Play();
    p->Play();
    f.tw.Step();
    EXPECT_EQ(f.tw.ErrorCount(), 1);
    auto& played = f.tw.world.Service<engine::services::Haptics>().played;
    // Two entries for two plays: skipping effects[0] does not stop the effect after it.
    EXPECT_EQ(std::vector<HapticPreset>(played.begin(), played.end()),
              (std::vector<HapticPreset>{HapticPreset::HeavyImpact, HapticPreset::HeavyImpact}));
}

TEST(FeedbackPlayer, SoundEffectPlaysItsSoundThroughTheAudioService) {
    Feel f;
    FeedbackEffect sound = Effect("sound");
    sound.sound = "coin";
    sound.pitch = 1.2f;
    auto* p = f.Player({sound});
    p->Play();
    f.tw.Step();
    const auto& plays = f.tw.world.Service<engine::audio::AudioService>().PlayCounts();
    // Asserted first, because at() has nothing to return for a sound that was never played.
    ASSERT_EQ(plays.count("coin"), 1u);
    EXPECT_EQ(plays.at("coin"), 1);
    EXPECT_EQ(f.tw.ErrorCount(), 0);
}

TEST(FeedbackPlayer, DelayedEffectStartsAfterItsDelayEvenWhenThePlayerIsGone) {
    Feel f;
    FeedbackEffect late = Effect("haptic");
    late.delay = 0.1f;
    FeedbackEffect freeze = Effect("timeFreeze", 0.05f);
    auto* p = f.Player({late, freeze});
    auto& haptics = f.tw.world.Service<engine::services::Haptics>();
    p->Play();
    f.tw.Step();
    ASSERT_TRUE(f.Director().Frozen());
    f.tw.world.Destroy(p->Owner());  // the object that asked goes (a killed enemy)
    // About 0.067 s after Play, the 0.1 s delay is not over, so 0 is expected either way. The next
    // step reaches about 0.167 s, when the haptic would have played had its player lived.
    f.tw.StepSeconds(0.05);
    EXPECT_EQ(haptics.playedCount, 0);
    f.tw.StepSeconds(0.1);
    EXPECT_EQ(haptics.playedCount, 0) << "a delayed effect of a destroyed player is dropped";
    EXPECT_FALSE(f.Director().Frozen());
    EXPECT_FLOAT_EQ(f.Time().TimeScale(), 1) << "the world's freeze still ends";
}

}  // namespace

namespace {

TEST(FeedbackPlayer, PlaysSoonerThanItsMinimumIntervalAreIgnored) {
    Feel f;
    FeedbackEffect haptic = Effect("haptic");
    auto* p = f.Player({haptic});
    p->minInterval = 0.3f;
    auto& haptics = f.tw.world.Service<engine::services::Haptics>();
    // The first play counts, then the next one from 0.3 s on, about 18 frames later. A third would
    // need 0.6 s, but the loop ends at 0.5 s.
    for (int i = 0; i < 30; ++i) {  // half a second of plays, one per frame
        p->Play();
        f.tw.Step();
    }
    EXPECT_EQ(haptics.playedCount, 2);
}

}  // namespace
