// What the player sees of the waves: the countdown prompt and its text, the wave-complete banner, the
// counter with its kill bar, and the completion effect at the last kill and on the winning car.
#include <gtest/gtest.h>
#include <glm/geometric.hpp>

#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/enemies/waves/presentation/wave_complete_effect.h"
#include "game/enemies/waves/presentation/wave_incoming_text.h"
#include "game/enemies/waves/presentation/wave_message_ui.h"
#include "game/enemies/waves/presentation/wave_progress_ui.h"
#include "game/vehicle/player_controller.h"
#include "tests/game/enemies/waves_fixture.h"

using namespace wavetest;

namespace {

// Drives the wave UI in small test worlds and reads back what the player would see: text, scale,
// fill amount and position. MessageWorld and ProgressWorld let their WaveWorld base make the
// spawner first, then add the UI in a batch of their own. Their tests wait with StepUntil for a
// recorded event and step a fixed time on from that frame, so a step added in between shifts the
// samples after it. StepUntil returns at once for an event that is already in the record.
TEST(WaveIncomingText, ComposesThreeColouredSegments) {
    vxtest::TestWorld tw;
    auto& o = tw.Create("Prompt");
    auto* text = o.AddComponent<engine::ui::Text>();
    auto* incoming = o.AddComponent<WaveIncomingText>();
    incoming->SetText(3, 4);
    EXPECT_EQ(text->GetText(), "<color=#00FF00FF>Wave 3 </color><color=#FF00FFFF>Coming In</color>"
                               "<color=#0000FFFF>4 Seconds </color>");
    // Each channel is scaled to 255 and cut off, not rounded: 0.5 gives 127.5 and so 7F, 0.25
    // gives 63.75 and so 3F.
    EXPECT_EQ(WaveIncomingText::ColorHex({0.5f, 0.25f, 1, 1}), "7F3FFFFF");
    const auto runs = text->Runs();
    ASSERT_EQ(runs.size(), 3u) << "the engine's text reads the tags";
    EXPECT_EQ(runs[1].text, "Coming In");
}

/// The wave world with a prompt (text + composer), a banner and the message UI made after the spawner.
struct MessageWorld : WaveWorld {
    engine::SceneObject* prompt = nullptr;
    engine::SceneObject* banner = nullptr;
    engine::ui::Text* text = nullptr;
    explicit MessageWorld(std::vector<Wave> waves) : WaveWorld(std::move(waves)) {
        // Creation callbacks wait for the end of this batch, so WaveMessageUI finds its references
        // set when it hides the prompt.
        engine::World::CreationBatch batch(tw.world);
        prompt = &tw.Create("Prompt");
        text = prompt->AddComponent<engine::ui::Text>();
        auto* incoming = prompt->AddComponent<WaveIncomingText>();
        banner = &tw.Create("Banner");
        banner->SetActive(false);
        auto* ui = tw.CreateWith<WaveMessageUI>("WaveMessageUI");
        ui->wavePromptParent.Reset(prompt);
        ui->waveCompleteObject.Reset(banner);
        ui->waveText.Reset(incoming);
    }
    float PromptScale() const { return prompt->GetTransform().LocalScale().x; }
    float BannerScale() const { return banner->GetTransform().LocalScale().x; }
};

TEST(WaveMessageUI, PromptPopsUpAtTheFirstTickPunchesOnTheRestAndClosesAfterTheStart) {
    MessageWorld m({MakeWave({Mini(0.5f, {People(1)})})});
    EXPECT_FALSE(m.prompt->ActiveSelf()) << "hidden at creation";
    ASSERT_TRUE(m.StepUntil("CountDown 4"));
    EXPECT_TRUE(m.prompt->ActiveSelf());
    EXPECT_NE(m.text->GetText().find("Wave 1 </color>"), std::string::npos) << "one-based: WaveIndex 0 is wave 1";
    EXPECT_NE(m.text->GetText().find("4 Seconds"), std::string::npos);
    // 15 frames are 0.25 s, the middle of the 0.5 s growth, so the scale must lie strictly between
    // its ends.
    m.tw.Step(15);
    EXPECT_GT(m.PromptScale(), 0.2f);
    EXPECT_LT(m.PromptScale(), 1.f) << "growing over 0.5 s";
    ASSERT_TRUE(m.StepUntil("CountDown 3"));
    EXPECT_NE(m.text->GetText().find("3 Seconds"), std::string::npos);
    m.tw.Step(3);
    // 0.05 s after the tick the punch is still under way; the absolute difference leaves open
    // whether it swings above or below 1.
    EXPECT_GT(std::abs(m.PromptScale() - 1.f), 0.01f) << "punched";
    ASSERT_TRUE(m.StepUntil("Started 0"));
    EXPECT_TRUE(m.prompt->ActiveSelf());
    m.tw.StepSeconds(0.45);
    EXPECT_TRUE(m.prompt->ActiveSelf()) << "the close waits wavePromptCloseDelay";
    // Now 1.1 s after the start, by which time both the delay and the closing must be over.
    m.tw.StepSeconds(0.65);
    EXPECT_FALSE(m.prompt->ActiveSelf());
    EXPECT_FLOAT_EQ(m.PromptScale(), 1.f) << "scale put back for the next wave";
}

TEST(WaveMessageUI, BannerGrowsStaysAndShrinksAfterEachWave) {
    MessageWorld m({MakeWave({Mini(0.5f, {People(1)})}, 0.1f), MakeWave({Mini(0.5f, {People(1)})}, 0.1f)});
    ASSERT_TRUE(m.StepUntil("MiniSent 0"));
    m.Kill(1);
    ASSERT_TRUE(m.StepUntil("Completed"));
    EXPECT_TRUE(m.banner->ActiveSelf());
    // The samples fall at 0.25, 0.75, 1.25 and 1.55 s after the completion: one inside each phase
    // and one just past the end.
    m.tw.StepSeconds(0.25);
    EXPECT_GT(m.BannerScale(), 0.2f);
    EXPECT_LT(m.BannerScale(), 1.f);
    m.tw.StepSeconds(0.5);
    EXPECT_FLOAT_EQ(m.BannerScale(), 1.f) << "stays from 0.5 s to 1 s";
    m.tw.StepSeconds(0.5);
    EXPECT_TRUE(m.banner->ActiveSelf());
    EXPECT_LT(m.BannerScale(), 1.f) << "shrinking from 1 s";
    m.tw.StepSeconds(0.3);
    EXPECT_FALSE(m.banner->ActiveSelf()) << "gone at 1.5 s";
}

TEST(WaveMessageUI, WithoutASpawnerItStaysInert) {
    // Declared before the world so that it is destroyed after it: the assets folder stays on the
    // fixtures for the world's whole life. WaveWorld cannot serve here because it always makes a
    // spawner.
    FixtureAssets assets;
    vxtest::TestWorld tw;
    engine::SceneObject* promptObject = nullptr;
    {
        engine::World::CreationBatch batch(tw.world);
        promptObject = &tw.Create("Prompt");
        tw.CreateWith<WaveMessageUI>("WaveMessageUI")->wavePromptParent.Reset(promptObject);
    }
    tw.Step();
    engine::SceneObject& prompt = *promptObject;
    EXPECT_TRUE(prompt.ActiveSelf()) << "not hidden: the component did nothing";
}

struct ProgressWorld : WaveWorld {
    engine::ui::Image* fill = nullptr;
    engine::ui::Text* counter = nullptr;
    explicit ProgressWorld(std::vector<Wave> waves) : WaveWorld(std::move(waves)) {
        // The UI draws its counter when this batch ends, so the image and the text must be
        // assigned inside it.
        engine::World::CreationBatch batch(tw.world);
        fill = tw.CreateWith<engine::ui::Image>("Fill");
        fill->type = engine::ui::ImageType::Filled;
        fill->fillAmount = 0;
        counter = tw.CreateWith<engine::ui::Text>("Counter");
        auto* ui = tw.CreateWith<WaveProgressUI>("WaveProgressUI");
        ui->fillImage.Reset(fill);
        ui->progressText.Reset(counter);
    }
};

TEST(WaveProgressUI, BarMovesTowardTheKillShareAtFillSpeedAndCounterEndsFull) {
    ProgressWorld p({MakeWave({Mini(0.5f, {People(8)})}, 0.1f), MakeWave({Mini(0.5f, {People(1)})}, 0.1f)});
    EXPECT_EQ(p.counter->GetText(), "1/2") << "drawn once at creation";
    ASSERT_TRUE(p.StepUntil("MiniSent 0"));
    EXPECT_FLOAT_EQ(p.fill->fillAmount, 0.f) << "no kill yet";
    p.Kill(2);
    p.tw.Step();
    // 0.25 lies 1.5 frames away at 10/60 per frame: the first frame reaches 0.167, and the second
    // stops at the target instead of going on to 0.333.
    EXPECT_NEAR(p.fill->fillAmount, 10.f / 60, 1e-3) << "10 fill units per second";
    p.tw.Step();
    EXPECT_FLOAT_EQ(p.fill->fillAmount, 0.25f) << "2 of 8, reached in 0.025 s";
    p.Kill(6);
    ASSERT_TRUE(p.StepUntil("Started 1"));
    EXPECT_EQ(p.counter->GetText(), "2/2");
    p.tw.Step(10);
    EXPECT_FLOAT_EQ(p.fill->fillAmount, 0.f) << "the new wave's bar starts empty";
    p.Kill(1);
    ASSERT_TRUE(p.StepUntil("Completed"));
    // Even from empty to full the bar needs only 0.1 s, six frames, so ten are enough for it to
    // settle.
    p.tw.Step(10);
    EXPECT_EQ(p.counter->GetText(), "2/2");
    EXPECT_FLOAT_EQ(p.fill->fillAmount, 1.f);
}

TEST(WaveCompleteEffect, PlaysAtTheLastKillAndRidesOnTheCarAtTheWin) {
    // The first wave has no mini-waves, so it completes without a kill, and the MiniSent 0 awaited
    // further down can only come from the second wave.
    WaveWorld w({MakeWave({}, 0.1f), MakeWave({Mini(0.5f, {People(3)})}, 0.1f)});
    w.spawner->nextWaveDelay = 0.1f;
    engine::SceneObject* pivot = nullptr;
    engine::render::ParticleSystem* particles = nullptr;
    engine::SceneObject* car = nullptr;
    {
        engine::World::CreationBatch batch(w.tw.world);
        car = &w.tw.Create("Car");
        car->GetTransform().SetPosition({5, 0, 5});
        car->AddComponent<Vortanix::PlayerController>();
        pivot = &w.tw.Create("Pivot");
        pivot->GetTransform().SetPosition({0, -50, 0});
        particles = w.tw.CreateWith<engine::render::ParticleSystem>("Confetti", pivot);
        // With playOnAwake off, IsPlaying turns true only once the effect starts the particles.
        particles->playOnAwake = false;
        particles->looping = false;
        w.tw.CreateWith<WaveCompleteEffect>("Effect")->pivot.Reset(pivot);
    }
    ASSERT_TRUE(w.StepUntil("Completed"));
    EXPECT_FALSE(particles->IsPlaying()) << "a wave without a kill has no place for the effect";
    EXPECT_EQ(pivot->GetTransform().Position().y, -50.f);

    ASSERT_TRUE(w.StepUntil("MiniSent 0"));
    w.Kill(3);
    Vortanix::Enemy* last = w.spawner->lastKilledEnemy();
    ASSERT_TRUE(last);
    // Read before the step: the completion is noticed one frame after the kill, and the effect
    // must show up where the unit died.
    const engine::Vec3 at = last->Root().GetTransform().Position();
    w.tw.Step();
    ASSERT_EQ(w.Count("Completed"), 2);
    EXPECT_TRUE(particles->IsPlaying());
    EXPECT_NEAR(glm::length(pivot->GetTransform().Position() - at), 0, 1e-4);

    for (int i = 0; i < 60 && w.wins == 0; ++i) w.tw.Step();
    ASSERT_EQ(w.wins, 1);
    EXPECT_EQ(pivot->GetTransform().Parent(), &car->GetTransform());
    // Moved without a step, so the pivot can only follow through its parent transform, with no
    // offset from the car.
    car->GetTransform().SetPosition({9, 0, 9});
    EXPECT_NEAR(glm::length(pivot->GetTransform().Position() - engine::Vec3(9, 0, 9)), 0, 1e-4) << "follows the car";
}

}  // namespace
