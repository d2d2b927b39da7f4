#include <gtest/gtest.h>

#include "core_fixture.h"
#include "game/core/global_action_manager.h"

using namespace vxtest;
using ActionTriggers::EventTypes;

TEST(ActionManager, NamesInDeclarationOrderThenHolders) {
    CoreFixture f;
    f.AddManagers();
    const std::vector<std::string> own = {"OnGameStarted", "OnGameEnded", "OnNewLevelLoaded", "OnGameLost",
                                          "OnGameWin", "OnGameRestarted", "OnLevelChanged", "OnGameMoneyChanged",
                                          "OnLevelMoneyChanged", "OnPerformanceDropMid", "OnPerformanceDropLow"};
    EXPECT_EQ(f.actions->GetActionNames(), own);
    EXPECT_EQ(f.actions->Descriptions.size(), 2u);

    f.tw.CreateWith<GlobalActionManager>("Global");
    auto names = f.actions->GetActionNames();
    ASSERT_EQ(names.size(), own.size() + 2);
    EXPECT_EQ(names[11], "EnemyBulletHitOnPlayer");
    EXPECT_EQ(names[12], "PlayerBulletHitOnEnemy");
    EXPECT_EQ(f.actions->GetActionComponents().front(), f.actions);
}

TEST(ActionManager, ActionTypes) {
    CoreFixture f;
    f.AddManagers();
    EXPECT_EQ(f.actions->GetActionType("OnLevelChanged"), EventTypes::Int);
    EXPECT_EQ(f.actions->GetActionType("OnGameMoneyChanged"), EventTypes::Float);
    EXPECT_EQ(f.actions->GetActionType("OnGameWin"), EventTypes::Void);
    EXPECT_EQ(f.actions->GetActionType("NoSuchEvent"), EventTypes::Void);
    EXPECT_TRUE(f.tw.HasError("Action not found: NoSuchEvent"));
}

TEST(ActionManager, ListenersByNameRunAfterEarlierOnesAndPassThePayload) {
    CoreFixture f;
    f.AddManagers(true, false);
    std::vector<std::string> calls;
    auto direct = f.actions->OnGameWin.Connect([&] { calls.push_back("direct"); });
    f.actions->AddListenerToAction<>("OnGameWin", [&] { calls.push_back("named"); });
    std::vector<int> levels;
    f.actions->AddListenerToAction<int>("OnLevelChanged", [&](int l) { levels.push_back(l); });

    f.core->StartGame();
    f.core->WinGame();
    EXPECT_EQ(calls, (std::vector<std::string>{"direct", "named"}));
    f.core->SetLevel(7);
    EXPECT_EQ(levels, std::vector<int>{7});

    f.actions->AddListenerToAction<>("Nope", [] {});
    EXPECT_TRUE(f.tw.HasError("Action Nope not found"));
    f.tw.log->Clear();
    auto c = f.actions->AddListenerToAction<float>("OnLevelChanged", [](float) {});
    EXPECT_FALSE(c.Connected());
    EXPECT_EQ(f.tw.ErrorCount(), 1);
}

TEST(ActionManager, SceneEventsConnectByNameAndAreSilentWhenMissing) {
    CoreFixture f;
    f.AddManagers(true, false);
    engine::SceneEvent<float> onMoney;
    std::vector<float> seen;
    onMoney.AddListener([&](float v) { seen.push_back(v); });
    f.actions->ConnectEventToAction(onMoney, "OnGameMoneyChanged");
    engine::SceneEvent<> unknown;
    f.tw.log->Clear();
    EXPECT_FALSE(f.actions->ConnectEventToAction(unknown, "Missing").Connected());
    EXPECT_EQ(f.tw.ErrorCount(), 0);
    f.core->EarnMoney(3);
    EXPECT_EQ(seen, std::vector<float>{3});
}
