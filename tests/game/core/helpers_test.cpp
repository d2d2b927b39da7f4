#include <gtest/gtest.h>

#include "core_fixture.h"
#include "engine/input/input_system.h"
#include "engine/ui/text.h"
#include "engine/ui/world_text.h"
#include "game/core/chronometer.h"
#include "game/core/gameplay_only_parts.h"
#include "game/core/slowmo_toggler.h"
#include "game/core/time_god.h"
#include "game/core/multi_command_per_frame.h"
#include "game/core/text_controller.h"
#include "game/core/touch_event.h"
#include "game/core/utils.h"

using namespace vxtest;

TEST(Chronometer, FormatsHoursMinutesSecondsMilliseconds) {
    TestWorld tw;
    auto* c = tw.CreateWith<Helpers::Chronometer>("Chronometer");
    c->timer = 65.25f;
    EXPECT_EQ(c->GetStats(), "  00:01:05:250");
    c->timer = 25 * 3600 + 2.5f;  // days are dropped
    EXPECT_EQ(c->GetStats(), "  01:00:02:500");
}

TEST(Chronometer, RunsDuringGameplayAndResetsOnLevelLoad) {
    CoreFixture f;
    f.AddManagers(true, false);
    auto* c = f.tw.CreateWith<Helpers::Chronometer>("Chronometer");
    f.tw.Step();
    f.core->StartGame();
    f.tw.Step(60);
    EXPECT_NEAR(c->timer, 1.0f, 1e-3);
    f.core->LostGame();
    f.tw.Step(30);
    EXPECT_NEAR(c->timer, 1.0f, 1e-3);
    f.actions->OnNewLevelLoaded.Raise();
    EXPECT_EQ(c->timer, 0);
}

TEST(MultiCommandPerFrame, SpreadsCommandsOverThePeriodAndDestroysItself) {
    TestWorld tw;
    std::vector<int> indices;
    auto* m = Helpers::MultiCommandPerFrame::Create([&](int i) { indices.push_back(i); }, 10, 1.f, 0.05f);
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->CommandPeriod(), 0.05f);
    bool completed = false;
    m->OnCommandsCompleted.Connect([&] { completed = true; });
    engine::Ref<engine::SceneObject> object(&m->Owner());
    int frames = 0;
    while (!completed && frames < 120) {
        tw.Step();
        ++frames;
    }
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const double seconds = frames * TestWorld::kFrame;
    EXPECT_GE(seconds, 0.49);
    EXPECT_LE(seconds, 0.55);
    EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Info, "Total time of commands "));
    tw.Step();
    EXPECT_FALSE(object);
}

TEST(MultiCommandPerFrame, LongFramesRunSeveralCommands) {
    TestWorld tw;
    std::vector<int> perFrame;
    int count = 0;
    // Period 1/16 s and frames of 5/32 s: binary fractions, so the sums are exact.
    Helpers::MultiCommandPerFrame::Create([&](int) { ++count; }, 6, 0.375f, 1.f);
    for (int i = 0; i < 3; ++i) {
        int before = count;
        tw.Step(1, 0.15625);
        perFrame.push_back(count - before);
    }
    EXPECT_EQ(perFrame, (std::vector<int>{2, 3, 1}));  // never past the total
}

TEST(TextController, ChoosesTheThreeDimensionalTextAndComplainsWithoutAny) {
    TestWorld tw;
    auto& both = tw.Create("Both");
    auto* ui = both.AddComponent<engine::ui::Text>();
    auto* world = both.AddComponent<engine::ui::WorldText>();
    auto* tc = both.AddComponent<Core::UI::TextController>();
    tc->prefix = "$";
    tc->suffix = "!";
    tc->UpdateText("12");
    EXPECT_EQ(world->GetText(), "$12!");
    EXPECT_EQ(ui->GetText(), "");

    auto& plain = tw.Create("Plain");
    auto* only = plain.AddComponent<engine::ui::Text>();
    plain.AddComponent<Core::UI::TextController>()->UpdateText("x");
    EXPECT_EQ(only->GetText(), "x");

    auto* none = tw.CreateWith<Core::UI::TextController>("None");
    none->UpdateText("x");
    EXPECT_TRUE(tw.HasError("There is no text component attached to this object"));
    EXPECT_TRUE(tw.HasError("There are no any text component on this object!"));
}

TEST(TouchEvent, RecordsFireByFingerCountAndScreenHalf) {
    TestWorld tw;
    tw.CreateWith<engine::input::TouchInput>("TouchInput");
    auto& input = tw.world.Service<engine::input::InputSystem>();
    input.SetScreenSize({1000, 2000});
    auto* te = tw.CreateWith<Helpers::TouchEvent>("Touch");
    int all = 0, right = 0, single = 0;
    te->events.resize(3);
    te->events[0].requiredTouchCount = 2;
    te->events[0].screenArea = Helpers::Touch::ScreenAreas::Right;
    te->events[0].touchEvent.AddListener([&] { ++right; });
    te->events[1].requiredTouchCount = 2;
    te->events[1].touchEvent.AddListener([&] { ++all; });
    te->events[2].requiredTouchCount = 1;
    te->events[2].touchEvent.AddListener([&] { ++single; });
    tw.Step();

    input.InjectFingerDown(0, {200, 500});
    tw.Step();
    input.InjectFingerDown(1, {800, 500});
    tw.Step();
    EXPECT_EQ(single, 1);
    EXPECT_EQ(all, 1);
    EXPECT_EQ(right, 0);
}

TEST(RemoteConfig, MissingKeysAndBadVectorsFallBack) {
    CoreFixture f;
    auto* rc = f.UseRemoteConfig({{"v", "not json"}, {"good", R"({"x": 1, "y": 2, "z": 3})"}, {"n", "text"}});
    ASSERT_TRUE(rc->isDataReady);
    EXPECT_EQ(rc->GetInt("repeatStartLevelIndex", -1), -1);
    EXPECT_TRUE(f.tw.HasWarning("Key not found: repeatStartLevelIndex"));
    EXPECT_FLOAT_EQ(rc->GetFloat("speed", 2.5f), 2.5f);
    EXPECT_TRUE(f.tw.HasWarning("Key not found: speed"));
    EXPECT_EQ(rc->GetVector3("v", {7, 8, 9}), engine::Vec3(7, 8, 9));
    EXPECT_TRUE(f.tw.HasError("Vector data is not valid: v"));
    EXPECT_EQ(rc->GetVector3("good", {}), engine::Vec3(1, 2, 3));
    // Present but of another type: the service's fallback (0, false; the caller's default for floats).
    EXPECT_EQ(rc->GetInt("n", 5), 0);
    EXPECT_FALSE(rc->GetBool("n", true));
    EXPECT_FLOAT_EQ(rc->GetFloat("n", 1.5f), 1.5f);
    EXPECT_EQ(rc->GetString("good", ""), R"({"x": 1, "y": 2, "z": 3})");
}

TEST(RemoteConfig, StatsListEveryKeyInOrder) {
    CoreFixture f;
    auto* rc = f.UseRemoteConfig(nlohmann::ordered_json{{"b", 1}, {"a", "x"}, {"c", nullptr}});
    EXPECT_EQ(rc->GetStats(), "");
    rc->showDebugLogs = true;
    EXPECT_EQ(rc->GetStats(), "b: 1\na: x\nc: \n");
    rc->isDataReady = false;
    EXPECT_EQ(rc->GetStats(), "<color=#FF0000> Remote config is not ready! </color>");
}

TEST(Utils, HelpersOnGeometryAndTags) {
    TestWorld tw;
    auto& root = tw.Create("root");
    auto& a = tw.Create("a", &root);
    auto& a1 = tw.Create("a1", &a);
    auto& b = tw.Create("b", &root);
    a1.SetTag("Enemy");
    b.SetTag("Enemy");
    EXPECT_EQ(Helpers::Utils::FindChildWithTag(root.GetTransform(), "Enemy"), &a1);
    EXPECT_EQ(Helpers::Utils::FindChildWithTag(root.GetTransform(), "Player"), nullptr);
    EXPECT_FLOAT_EQ(Helpers::Utils::ClampAngle(-370, -20, 20), -10);
    EXPECT_FLOAT_EQ(Helpers::Utils::ClampAngle(400, -90, 90), 40);
    EXPECT_FLOAT_EQ(Helpers::Utils::Remap(5, 0, 10, 100, 200), 150);
    engine::Vec3 p = Helpers::Utils::GetRandomPointBetween({0, 0, 0}, {10, 20, 30}, 0.1f, 0.1f);
    EXPECT_NEAR(p.y, p.x * 2, 1e-4);
    EXPECT_GE(p.x, 1 - 1e-4);
    EXPECT_LE(p.x, 9 + 1e-4);
}

// Play-only interface stays off the start and end screens; parts shown by their own owners (the
// countdown prompt) are only closed at the end, never opened by it.
TEST(GameplayOnlyParts, ShowWhilePlayingAndCloseAtTheEnd) {
    vxtest::CoreFixture f;
    f.AddManagers(true, false);
    auto& counter = f.tw.Create("Counter");
    auto& prompt = f.tw.Create("Prompt");
    auto* only = f.tw.CreateWith<Core::UI::GameplayOnlyParts>("Parts");
    only->parts.emplace_back(&counter);
    only->closeOnEnd.emplace_back(&prompt);
    f.tw.Step();
    EXPECT_FALSE(counter.ActiveSelf());
    EXPECT_TRUE(prompt.ActiveSelf());

    f.core->StartGame();
    EXPECT_TRUE(counter.ActiveSelf());
    f.core->LostGame();
    EXPECT_FALSE(counter.ActiveSelf());
    EXPECT_FALSE(prompt.ActiveSelf());
    f.core->StartGame();
    EXPECT_TRUE(counter.ActiveSelf());
    EXPECT_FALSE(prompt.ActiveSelf()) << "its owner opens it";
}

// The physics step follows the time scale so the steps per game second stay the same; smooth changes
// run on real time and a new one starts from where the last one stands; slow motion leaves the step.
TEST(TimeGod, KeepsThePhysicsStepInProportionAndChangesSmoothly) {
    vxtest::TestWorld tw;
    auto& time = tw.world.GetTime();
    auto* god = tw.CreateWith<Helpers::TimeGod>("TimeGod");
    ASSERT_FLOAT_EQ(god->fixedDeltaTime, 0.02f);
    god->SetTimeScale(0.5f);
    EXPECT_FLOAT_EQ(time.FixedDeltaTime(), 0.01f);
    god->SetTimeScale(0);
    EXPECT_FLOAT_EQ(time.FixedDeltaTime(), 0.02f) << "a stopped clock keeps a usable step";
    god->RestoreTimeScale(false);
    EXPECT_FLOAT_EQ(time.TimeScale(), 1);
    EXPECT_FLOAT_EQ(time.FixedDeltaTime(), 0.02f);

    god->LerpTimeScale(0.2f);
    tw.Step(3);  // 0.05 s of real time
    const float midway = time.TimeScale();
    EXPECT_LT(midway, 1);
    EXPECT_GT(midway, 0.2f);
    EXPECT_NEAR(time.FixedDeltaTime(), 0.02f * midway, 1e-6);
    god->LerpTimeScale(1);  // replaces the running change, from where it stands
    tw.Step(1);
    EXPECT_GT(time.TimeScale(), midway);
    tw.StepSeconds(0.2);
    EXPECT_FLOAT_EQ(time.TimeScale(), 1);

    auto* slowmo = tw.CreateWith<Helpers::SlowmoToggler>("Slowmo");
    slowmo->Slowmo(true);
    EXPECT_FLOAT_EQ(time.TimeScale(), 0.25f);
    EXPECT_FLOAT_EQ(time.FixedDeltaTime(), 0.02f);
    slowmo->Slowmo(false);
    EXPECT_FLOAT_EQ(time.TimeScale(), 1);
}

// A level load puts the scale back to 1, except while the game is paused (the pause owns the clock).
TEST(TimeGod, ALevelLoadRestoresTheScaleUnlessPaused) {
    vxtest::CoreFixture f;
    f.AddManagers(true, false);
    auto* god = f.tw.CreateWith<Helpers::TimeGod>("TimeGod");
    auto& time = f.tw.world.GetTime();
    god->SetTimeScale(0.3f);
    f.actions->OnNewLevelLoaded.Raise();
    EXPECT_FLOAT_EQ(time.TimeScale(), 1);
    time.SetTimeScale(0);
    f.actions->OnNewLevelLoaded.Raise();
    EXPECT_FLOAT_EQ(time.TimeScale(), 0);
}
