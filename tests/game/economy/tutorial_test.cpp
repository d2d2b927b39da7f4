// The first-play tutorial on the shipped main scene, from a fresh data folder: the first enemies stand
// frozen in formation under the swipe hint with the steering taken, the first move lets them loose,
// the arrow points at the garage once the money pays, the garage offers the tutorial's cards, and a
// weapon on the car ends it for good: the next launch plays without it.
#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/launch_options.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/navigation/nav_agent.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_manager.h"
#include "engine/store/settings_store.h"
#include "game/core/core_manager.h"
#include "game/economy/garage/consumable_cell.h"
#include "game/economy/garage/garage_controller.h"
#include "game/economy/garage/garage_ui_controller.h"
#include "game/economy/tutorial/custom_tutorial_ui.h"
#include "game/economy/tutorial/tutorial_controller.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/health/health_controller.h"
#include "game/enemies/waves/custom_grid_2d.h"
#include "game/enemies/waves/wave_spawner.h"
#include "game/screens/tutorial_ui_controller.h"
#include "game/vehicle/car_joystick_binder.h"
#include "game/vehicle/car_parts.h"
#include "game/vehicle/persistant_data.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "tests/support/test_world.h"

namespace {

using Vortanix::Consumables::ConsumableCell;

constexpr int kMainScene = 1;

struct Tutorial {
    vxtest::TestWorld tw;

    /// A launch of the game on this data folder, started as `--autostart` does.
    void Launch() {
        tw.world.Service<engine::LaunchOptions>().values["autostart"] = "true";
        tw.world.Service<engine::SceneManager>().LoadSceneNow(kMainScene);
        tw.Step(5);
    }

    static Vortanix::TutorialController* Controller() { return Vortanix::TutorialController::Instance(); }
    static Vortanix::PlayerController* Player() { return Vortanix::PlayerController::Instance(); }
    static CarJoystickBinder* Binder() { return Player()->Owner().GetComponent<CarJoystickBinder>(); }
    static Managers::CoreManager* Core() { return Managers::CoreManager::Instance(); }
    static Vortanix::GarageController* Garage() { return Vortanix::GarageController::Instance(); }
    static Vortanix::WaveLogic::WaveSpawner* Spawner() { return Vortanix::WaveLogic::WaveSpawner::Instance(); }
    static engine::Vec3 CarPosition() { return Player()->Owner().GetTransform().Position(); }

    static bool HintShown() {
        auto* ui = Vortanix::CustomTutorialUI::Instance();
        return ui && ui->swirlTutorialUI && ui->swirlTutorialUI->ActiveInHierarchy();
    }
    static bool SurviveShown() {
        auto* ui = Vortanix::CustomTutorialUI::Instance();
        return ui && ui->surviveMessage && ui->surviveMessage->ActiveInHierarchy();
    }
    static bool ArrowShown() {
        auto* arrow = Rampex::CarArrow::Instance();
        if (!arrow || !arrow->IsActive()) return false;
        for (engine::Transform* child : arrow->GetTransform().Children())
            if (!child->Owner().ActiveInHierarchy()) return false;
        return true;
    }
    UI::TutorialUIController* Screen() { return tw.world.FindFirst<UI::TutorialUIController>(true); }

    /// Standing where the tutorial put it, not walking and off the crowd; or walking again.
    static bool IsFrozen(const Vortanix::Enemy& enemy) {
        auto* animator = enemy.Owner().GetComponentInChildren<engine::animation::Animator>(true);
        auto* agent = enemy.NavigationAgent();
        return animator && animator->speed == 0 && agent && !agent->Enabled();
    }
    static bool IsLoose(const Vortanix::Enemy& enemy) {
        auto* animator = enemy.Owner().GetComponentInChildren<engine::animation::Animator>(true);
        auto* agent = enemy.NavigationAgent();
        return animator && animator->speed == 1 && agent && agent->Enabled();
    }

    void MoveCarBy(engine::Vec3 offset) {
        Player()->Owner().GetTransform().SetPosition(CarPosition() + offset);
        if (auto* body = Player()->Owner().GetComponent<engine::physics::Rigidbody>()) body->SetVelocity(engine::Vec3(0));
        tw.Step();
    }

    /// The cards the garage's offer shows now.
    std::vector<ConsumableCell*> ShownCards() {
        std::vector<ConsumableCell*> shown;
        for (ConsumableCell* c : tw.world.FindAll<ConsumableCell>())
            if (c->IsActive() && c->BindedConsumable()) shown.push_back(c);
        return shown;
    }
};

TEST(Tutorial, RunsItsStepsInOrderFromAFreshDataFolderAndNotAgainOnTheNextLaunch) {
    Tutorial t;
    t.Launch();
    auto* tutorial = Tutorial::Controller();
    ASSERT_NE(tutorial, nullptr);
    ASSERT_TRUE(Tutorial::Core()->IsGameStarted());
    EXPECT_TRUE(tutorial->IsTutorialActive());
    EXPECT_EQ(Vortanix::ITutorialState::Current(), tutorial);
    int ended = 0;
    engine::ScopedConnection onEnded = tutorial->TutorialEnded.Connect([&] { ++ended; });

    // The steering is taken and the car stands while the first wave counts down.
    EXPECT_FALSE(Tutorial::Binder()->IsInputBinded());
    EXPECT_FALSE(Tutorial::HintShown());
    for (int frame = 0; frame < 60 * 10 && Tutorial::Spawner()->TotalActiveEnemies() == 0; ++frame) t.tw.Step();
    t.tw.Step();
    std::vector<Vortanix::Enemy*> first = Tutorial::Spawner()->ActiveEnemies();
    ASSERT_FALSE(first.empty());
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        const engine::Vec3 cell = tutorial->placementGrid->CalculateWorldPosition(static_cast<int>(i));
        const engine::Vec3 at = first[i]->Owner().GetTransform().Position();
        EXPECT_NEAR(at.x, cell.x, 0.05f);
        EXPECT_NEAR(at.z, cell.z, 0.05f);
        EXPECT_TRUE(Tutorial::IsFrozen(*first[i]));
    }
    EXPECT_TRUE(Tutorial::HintShown());
    EXPECT_FALSE(Tutorial::Binder()->IsInputBinded()) << "the hint shows a moment before the steering is back";

    // One of them killed where it stands walks at full speed in its next life from the pool.
    Vortanix::Enemy* fallen = first.back();
    fallen->Health()->Kill();
    t.tw.Step();
    EXPECT_EQ(fallen->Owner().GetComponentInChildren<engine::animation::Animator>(true)->speed, 1);
    first.pop_back();

    t.tw.StepSeconds(tutorial->minimumSwirlTutorialTime + 0.1);
    EXPECT_TRUE(Tutorial::Binder()->IsInputBinded());
    // A wiggle that keeps the car within a unit of where it stood lets nobody go.
    t.MoveCarBy({0.6f, 0, 0});
    t.tw.Step(5);
    for (auto* enemy : first) EXPECT_TRUE(Tutorial::IsFrozen(*enemy));
    EXPECT_TRUE(Tutorial::HintShown());

    // The player's first move, through the joystick as a thumb gives it.
    auto& input = t.tw.world.Service<engine::input::InputSystem>();
    input.InjectFingerDown(0, {540, 500});
    t.tw.Step();
    input.InjectFingerMove(0, {540, 700});
    const engine::Vec3 before = Tutorial::CarPosition();
    for (int frame = 0; frame < 120 && Tutorial::IsFrozen(*first.front()); ++frame) t.tw.Step();
    input.InjectFingerUp(0);
    t.tw.Step();
    EXPECT_GT(Tutorial::CarPosition().z, before.z + 0.3f) << "the stick drives the car";
    for (auto* enemy : first) EXPECT_TRUE(Tutorial::IsLoose(*enemy));
    EXPECT_FALSE(Tutorial::HintShown()) << "the player has steered";

    // The arrow waits for the money of the first car level, and a hair below the price is the price.
    auto* garage = Tutorial::Garage();
    const float price = garage->NextPrice() - garage->DepositedMoney();
    Tutorial::Core()->EarnMoney(price - 1);
    t.tw.Step(2);
    EXPECT_FALSE(Tutorial::ArrowShown());
    Tutorial::Core()->EarnMoney(1 - 1e-4f);
    t.tw.Step(2);
    EXPECT_TRUE(Tutorial::ArrowShown());
    EXPECT_TRUE(tutorial->IsTutorialActive());

    // Into the garage: the offer shows the tutorial's cards; the pick puts a weapon on the car.
    Tutorial::Player()->Owner().GetTransform().SetPosition(garage->Owner().GetTransform().Position() +
                                                          engine::Vec3(0, 0.3f, 0));
    std::vector<ConsumableCell*> cards;
    for (int frame = 0; frame < 240 && cards.empty(); ++frame) {
        t.tw.Step();
        cards = t.ShownCards();
    }
    ASSERT_FALSE(cards.empty()) << "the garage opened its offer";
    auto* offer = t.tw.world.FindFirst<Vortanix::GarageUIController>(true);
    ASSERT_NE(offer, nullptr);
    for (ConsumableCell* card : cards) {
        bool isTutorialCard = false;
        for (const auto& c : offer->tutorialCells) isTutorialCard |= c.Get() == card;
        EXPECT_TRUE(isTutorialCard) << card->Owner().Name();
    }
    EXPECT_EQ(ended, 0);
    t.tw.StepSeconds(1);  // the reveal
    cards.front()->OnConsumableSelected();
    t.tw.Step(2);
    ASSERT_FALSE(Tutorial::Player()->RCarController()->activeGuns.empty());

    // Done: the arrow and the badge go, the survive message shows, and the record keeps it.
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(tutorial->IsTutorialActive());
    EXPECT_FALSE(tutorial->Owner().ActiveSelf());
    EXPECT_FALSE(Tutorial::ArrowShown());
    if (garage->newUpgradeAvailableNotification) { EXPECT_FALSE(garage->newUpgradeAvailableNotification->ActiveSelf()); }
    EXPECT_TRUE(Tutorial::SurviveShown());
    EXPECT_TRUE(Vortanix::PersistantData::GetData().TutorialDone);
    t.tw.StepSeconds(3.2);
    EXPECT_FALSE(Tutorial::SurviveShown());
    EXPECT_FALSE(t.Screen()->IsActive()) << "the tutorial screen has said all it had to";
    EXPECT_EQ(t.tw.ErrorCount(), 0);

    // The next launch on the same data folder: no tutorial, no tutorial screen, the steering at once.
    t.Launch();
    ASSERT_TRUE(Tutorial::Core()->IsGameStarted());
    auto* again = t.tw.world.FindFirst<Vortanix::TutorialController>(true);
    ASSERT_NE(again, nullptr) << "the first level still carries its tutorial";
    EXPECT_FALSE(again->IsTutorialActive());
    EXPECT_FALSE(again->Owner().ActiveSelf());
    EXPECT_TRUE(Tutorial::Binder()->IsInputBinded());
    EXPECT_FALSE(t.Screen()->IsActive());
    t.tw.StepSeconds(8);
    ASSERT_GT(Tutorial::Spawner()->TotalActiveEnemies(), 0);
    for (auto* enemy : Tutorial::Spawner()->ActiveEnemies()) EXPECT_FALSE(Tutorial::IsFrozen(*enemy));
    EXPECT_FALSE(Tutorial::HintShown());

    // Clearing the record brings the tutorial back, and starts the play count again with it.
    Vortanix::PersistantData record = Vortanix::PersistantData::GetData();
    record.NumberOfPlay = 5;
    record.Save();
    again->ClearTutorialData();
    t.Launch();
    ASSERT_NE(Tutorial::Controller(), nullptr);
    EXPECT_TRUE(Tutorial::Controller()->IsTutorialActive());
    EXPECT_FALSE(Tutorial::Binder()->IsInputBinded());
    EXPECT_EQ(Vortanix::PersistantData::GetData().NumberOfPlay, 1);
    EXPECT_EQ(t.tw.ErrorCount(), 0);
}

// Restarting the level in the middle (the pause menu's restart) starts the tutorial from its beginning:
// no hint left standing over the countdown, the steering taken again.
TEST(Tutorial, ALevelRestartedInTheMiddleStartsItAgainFromTheBeginning) {
    Tutorial t;
    t.Launch();
    for (int frame = 0; frame < 60 * 10 && !Tutorial::HintShown(); ++frame) t.tw.Step();
    ASSERT_TRUE(Tutorial::HintShown());
    Tutorial::Core()->RestartLevel();
    t.tw.Step(5);
    EXPECT_FALSE(Tutorial::HintShown());
    ASSERT_NE(Tutorial::Controller(), nullptr);
    EXPECT_TRUE(Tutorial::Controller()->IsTutorialActive());
    if (!Tutorial::Core()->IsGameStarted()) Tutorial::Core()->StartGame();
    t.tw.Step(3);
    EXPECT_FALSE(Tutorial::Binder()->IsInputBinded());
    EXPECT_FALSE(Vortanix::PersistantData::GetData().TutorialDone);
    EXPECT_EQ(t.tw.ErrorCount(), 0);
}

// At the top car level there is no price left to pay: the money step lets the arrow show at once.
// (A car already armed then ends the tutorial in the same frame.)
TEST(Tutorial, TheMoneyStepPassesAtTheTopCarLevel) {
    for (bool armed : {false, true}) {
        SCOPED_TRACE(armed ? "armed" : "unarmed");
        Tutorial t;
        t.tw.world.Service<engine::SettingsStore>().SetInt(Vortanix::GarageController::CarLevelKey, 1000);
        t.Launch();
        auto* tutorial = Tutorial::Controller();
        ASSERT_NE(tutorial, nullptr);
        ASSERT_TRUE(Tutorial::Garage()->IsMaxLevel());
        for (int frame = 0; frame < 60 * 10 && Tutorial::Spawner()->TotalActiveEnemies() == 0; ++frame) t.tw.Step();
        t.tw.StepSeconds(tutorial->minimumSwirlTutorialTime + 0.1);
        if (armed) Tutorial::Player()->RCarController()->ActivateWeapon(Vortanix::Rifle, true);
        t.MoveCarBy({0, 0, 1.5f});
        t.tw.Step(2);
        EXPECT_EQ(Tutorial::ArrowShown(), !armed);
        EXPECT_EQ(tutorial->IsTutorialActive(), !armed);
        EXPECT_EQ(Vortanix::PersistantData::GetData().TutorialDone, armed);
    }
}

}  // namespace
