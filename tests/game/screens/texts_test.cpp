// The level and money texts, and the element rules every screen shares.
#include <gtest/gtest.h>

#include "engine/ui/text.h"
#include "game/screens/level_text.h"
#include "game/screens/money_text.h"
#include "tests/game/screens/screens_fixture.h"

using vxtest::ScreensFixture;

TEST(MoneyText, WritesAmountsWithAndWithoutTheAbbreviations) {
    vxtest::TestWorld tw;
    auto* text = tw.CreateWith<UI::MoneyText>("Money");
    struct Case {
        double money;
        bool k;
        const char* shown;
    };
    const Case cases[] = {
        {999, true, "999"},        {1000, true, "1000"},       {1000.5, true, "1000"},   {999.5, true, "1000"},
        {1001, true, "1.0K"},      {1999, true, "1.9K"},       {1'000'000, true, "1000.0K"},
        {1'000'001, true, "1.0M"}, {2'500'000'000, true, "2.5B"}, {0, true, "0"},
        {7, false, "7"},           {7.5, false, "7.5"},         {12.34, false, "12.3"},   {12, false, "12"},
        {1999, false, "1999"},
    };
    for (const Case& c : cases) {
        text->useKFormat = c.k;
        EXPECT_EQ(text->ConvertMoneyToString(c.money), c.shown) << c.money << (c.k ? " with K" : "");
    }
    EXPECT_EQ(UI::MoneyText::FormatWithPattern(3.14159, "F2"), "3.14");
    EXPECT_EQ(UI::MoneyText::FormatWithPattern(2, "0.00"), "2.00");
}

TEST(MoneyText, FollowsTheAmountOfItsType) {
    ScreensFixture f;
    auto make = [&](UI::MoneyText::Types type) {
        engine::SceneObject& o = f.tw.Create("Money");
        o.AddComponent<engine::ui::Text>();
        auto* money = o.AddComponent<UI::MoneyText>();
        money->type = type;
        money->useKFormat = true;
        return money;
    };
    auto* balance = make(UI::MoneyText::Types::GameMoney);
    auto* total = make(UI::MoneyText::Types::TotalMoney);
    auto* custom = make(UI::MoneyText::Types::Custom);
    EXPECT_EQ(f.manager->activeMoneyText.Get(), custom) << "the most recently enabled";
    auto shown = [](UI::MoneyText* money) { return money->GetComponent<engine::ui::Text>()->GetText(); };
    f.tw.Step();
    EXPECT_EQ(shown(balance), "0");

    f.core->EarnMoney(1500);
    Core::Managers::GameManager::Instance()->SetLevelMoney(600);
    EXPECT_EQ(shown(balance), "1.5K");
    EXPECT_EQ(shown(total), "2.1K");
    EXPECT_EQ(shown(custom), "") << "a custom text shows only what it is given";
    custom->SetMoneyField(42);
    EXPECT_EQ(shown(custom), "42");
}

TEST(LevelText, ShowsTheLevelCountedFromOneAndFollowsIt) {
    ScreensFixture f;
    engine::SceneObject& o = f.tw.Create("Level");
    o.AddComponent<engine::ui::Text>();
    auto* level = o.AddComponent<UI::LevelText>();
    level->prefix = "LEVEL ";
    f.tw.Step();
    EXPECT_EQ(level->Display()->GetText(), "LEVEL 1");
    f.core->SetLevel(4);
    EXPECT_EQ(level->Display()->GetText(), "LEVEL 5");
}

TEST(LevelText, WithoutASessionShowsNothing) {
    vxtest::TestWorld alone;
    engine::SceneObject& lone = alone.Create("Level");
    lone.AddComponent<engine::ui::Text>()->SetText("-");
    lone.AddComponent<UI::LevelText>();
    alone.Step();
    EXPECT_EQ(lone.GetComponent<engine::ui::Text>()->GetText(), "-");
    EXPECT_TRUE(alone.HasWarning("There is no instance of CoreManager in the scene"));
}

TEST(UIElement, SubElementsFollowTheirParentUnlessTheyStayBehindAndInitialiseOnce) {
    vxtest::TestWorld tw;
    auto* parent = tw.CreateWith<UI::UIElement>("Parent");
    auto* follower = tw.CreateWith<UI::UIElement>("Follower", &parent->Owner());
    auto* staying = tw.CreateWith<UI::UIElement>("Staying", &parent->Owner());
    staying->activateWithParent = false;
    engine::SceneObject& part = tw.Create("StayingPart", &staying->Owner());
    staying->uiObjects.emplace_back(&part);
    parent->subUIElements = {engine::Ref<UI::UIElement>(follower), engine::Ref<UI::UIElement>(staying)};

    parent->Activate();
    EXPECT_TRUE(tw.HasError("UI Element Parent couldn't be activated or deactivated because it is not initialized yet."));
    EXPECT_FALSE(parent->IsActive());

    parent->Initialize();
    EXPECT_TRUE(follower->IsInitialized() && staying->IsInitialized());
    parent->Activate();
    EXPECT_TRUE(follower->IsActive());
    EXPECT_FALSE(staying->IsActive());
    EXPECT_FALSE(part.ActiveSelf());

    staying->Activate();
    parent->Initialize();
    EXPECT_TRUE(tw.HasError("Parent is already initialized. It is being tried to be initialized more than once which "
                            "may cause unpredictable issue."));
    EXPECT_TRUE(part.ActiveSelf()) << "the second call changes nothing";
    parent->Deactivate();
    EXPECT_FALSE(staying->IsActive());
    EXPECT_FALSE(part.ActiveSelf());
}

// A screen initialised twice keeps one set of listeners: one start tap, one game start.
TEST(UIElement, AScreenInitialisedTwiceListensOnce) {
    ScreensFixture f;
    int starts = 0;
    engine::ScopedConnection c = f.Count(f.actions->OnGameStarted, starts);
    f.end->Initialize();
    f.start->Initialize();
    EXPECT_TRUE(f.tw.HasError("StartScreen is already initialized. It is being tried to be initialized more than "
                              "once which may cause unpredictable issue."));
    f.Tap(ScreensFixture::kEmpty);
    EXPECT_EQ(starts, 1);
    f.core->WinGame();
    f.tw.StepSeconds(f.end->panelDelay + 0.1);
    EXPECT_TRUE(f.winPanel->ActiveSelf());
}
