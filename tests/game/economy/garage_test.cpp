// The garage and its offer screen on small worlds built in code: the drain into the next level's price,
// the level-up and its offer of cards, the stored deposit, level and open offer across a new world on
// the same data folder, and the offer's faults (too few consumables, none, a double tap, bad prices).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/instantiate.h"
#include "engine/store/settings_store.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/core/action_manager.h"
#include "game/core/array_store.h"
#include "game/core/core_manager.h"
#include "game/economy/consumables/consumable_controller.h"
#include "game/economy/garage/consumable_cell.h"
#include "game/economy/garage/garage_controller.h"
#include "game/economy/garage/garage_report.h"
#include "game/economy/garage/garage_ui_controller.h"
#include "game/economy/garage/itutorial_state.h"
#include "game/screens/ui_manager.h"
#include "game/vehicle/persistant_data.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "tests/game/economy/economy_fixture.h"
#include "tests/support/test_world.h"

namespace economy_test {
namespace {

using engine::SceneObject;
using engine::Vec3;
using Vortanix::GarageController;
using Vortanix::GarageUIController;
using Vortanix::Consumables::ConsumableCell;
using Vortanix::Consumables::ConsumableController;
using Vortanix::Consumables::ConsumableType;

const std::string kEconomy = std::string(VX_FIXTURES) + "/economy";
const std::string kGarage = std::string(VX_FIXTURES) + "/garage";
const Vec3 kGaragePosition(30, 0, 0);
const Vec3 kOutside(0, 0, 0);

/// A scene with the session managers, the player's car (tagged "Player", bare weapon slots), the level's
/// garage (trigger volume, consumable controller, garage with a bar, a text and a badge) and the main
/// scene's offer screen under a UI manager, with three cards in each set. With `dataDir` the world
/// opens that data folder instead of a fresh one (a new launch of the same install).
struct GarageScene {
    explicit GarageScene(const std::string& assets = kEconomy, std::vector<float> costs = {150, 300},
                         const std::string& dataDir = "")
        : _assets(assets) {
        if (!dataDir.empty()) engine::Paths::SetDataFolder(dataDir);
        Vortanix::PersistantData{}.Save();  // a returning player: no "File not found" for the car's record
        {
            engine::World::CreationBatch batch(tw.world);
            tw.Create("input").AddComponent<engine::input::TouchInput>();
            actions = tw.Create("actions").AddComponent<Managers::ActionManager>();
            core = tw.Create("core").AddComponent<Managers::CoreManager>();
            core->autoStart = false;
            MakeCar();
            MakeScreen();
        }
        MakeLevel(std::move(costs));
        tw.Step(3, kStep);
        core->StartGame();
    }

    /// The level goes and comes back (a restart), and the level manager's event is raised.
    void ReloadLevel() {
        std::vector<float> costs = garage->levelUpCosts.prices;
        tw.world.DestroyNow(*level);
        MakeLevel(std::move(costs));
        actions->OnNewLevelLoaded.Raise();
        tw.Step(4, kStep);
    }

    void MoveCar(Vec3 to) {
        car->GetTransform().SetPosition(to);
        tw.Step(1, kStep);
    }
    void Step(int frames = 1) { tw.Step(frames, kStep); }
    void StepSeconds(double s) { tw.StepSeconds(s, kStep); }
    engine::SettingsStore& Store() { return tw.world.Service<engine::SettingsStore>(); }
    float Balance() { return core->GameMoney(); }
    std::vector<std::string> Shown() {
        std::vector<std::string> guids;
        for (ConsumableCell* c : screen->ActiveCells()) guids.push_back(c->BindedConsumable()->guid);
        return guids;
    }
    std::vector<std::string> Log() { return Helpers::ArrayStore::GetStringArray(Store(), "consumables"); }
    /// Presses the card's button as a tap would.
    void Tap(ConsumableCell* cell) { cell->Owner().GetComponent<engine::ui::Button>()->Press(); }

    static constexpr double kStep = 0.02;
    vxtest::TestWorld tw;
    Managers::ActionManager* actions = nullptr;
    Managers::CoreManager* core = nullptr;
    SceneObject* car = nullptr;
    SceneObject* level = nullptr;
    GarageController* garage = nullptr;
    engine::ui::Image* bar = nullptr;
    engine::ui::Text* text = nullptr;
    SceneObject* badge = nullptr;
    GarageUIController* screen = nullptr;
    std::vector<ConsumableCell*> first, used, tutorial;

private:
    void MakeCar() {
        car = &tw.Create("car");
        car->SetTag("Player");
        auto* body = car->AddComponent<engine::physics::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        car->AddComponent<engine::physics::BoxCollider>();
        for (int type = 0; type < 7; ++type)
            tw.Create("slot", car).AddComponent<WeaponController>()->weaponType = static_cast<Vortanix::WeaponType>(type);
        car->AddComponent<RCarController>();
        car->AddComponent<Vortanix::PlayerController>();
    }

    void MakeLevel(std::vector<float> costs) {
        engine::World::CreationBatch batch(tw.world);
        level = &tw.Create("Garage");
        level->GetTransform().SetPosition(kGaragePosition);
        auto* volume = level->AddComponent<engine::physics::BoxCollider>();
        volume->isTrigger = true;
        volume->size = Vec3(6, 2, 6);
        level->AddComponent<ConsumableController>();
        garage = level->AddComponent<GarageController>();
        garage->levelUpCosts.prices = std::move(costs);
        bar = tw.Create("bar", level).AddComponent<engine::ui::Image>();
        text = tw.Create("text", level).AddComponent<engine::ui::Text>();
        badge = &tw.Create("badge", level);
        garage->progressBar.Reset(bar);
        garage->progressText.Reset(text);
        garage->newUpgradeAvailableNotification.Reset(badge);
    }

    void MakeScreen() {
        SceneObject& ui = tw.Create("ui");
        ui.AddComponent<UI::UIManager>();
        SceneObject& root = tw.Create("garage screen", &ui);
        screen = root.AddComponent<GarageUIController>();
        SceneObject& panel = tw.Create("panel", &root);
        auto* rect = panel.AddComponent<engine::ui::RectTransform>();
        rect->sizeDelta = engine::Vec2(1080, 1920);
        screen->parentRectTransform.Reset(rect);
        screen->uiObjects.emplace_back(&panel);
        for (auto* set : {&first, &used, &tutorial})
            for (int i = 0; i < 3; ++i) {
                SceneObject& card = tw.Create("card", &panel);
                card.AddComponent<engine::ui::Button>();
                set->push_back(card.AddComponent<ConsumableCell>());
                set->back()->consumableName.Reset(tw.Create("name", &card).AddComponent<engine::ui::Text>());
            }
        auto refs = [](const std::vector<ConsumableCell*>& cells) {
            return std::vector<engine::Ref<ConsumableCell>>(cells.begin(), cells.end());
        };
        screen->firstLevelCells = refs(first);
        screen->consumableCells = refs(used);
        screen->tutorialCells = refs(tutorial);
    }

    AssetsFolder _assets;
};

/// Active cards of a set.
int CountActive(const std::vector<ConsumableCell*>& cells) {
    int n = 0;
    for (auto* c : cells) n += c->IsActive() ? 1 : 0;
    return n;
}

// --- the drain -------------------------------------------------------------------------------------

TEST(Garage, DrainsTheBalanceInHalfASecondAndMovesNoMoreThanItHolds) {
    GarageScene s;
    s.core->EarnMoney(100);
    EXPECT_EQ(s.text->GetText(), "0$/150$");
    s.MoveCar(kGaragePosition);
    s.StepSeconds(0.2);
    const float partway = s.garage->DepositedMoney();
    EXPECT_GT(partway, 10.f);
    EXPECT_LT(partway, 90.f);
    EXPECT_NEAR(s.Balance() + partway, 100.f, 1e-3f) << "the balance falls by what the garage gains";
    s.StepSeconds(0.4);
    EXPECT_FLOAT_EQ(s.Balance(), 0.f);
    EXPECT_FLOAT_EQ(s.garage->DepositedMoney(), 100.f);
    EXPECT_EQ(s.text->GetText(), "100$/150$");
    EXPECT_NEAR(s.bar->FillAmount(), 100.f / 150.f, 1e-4f);
    EXPECT_FALSE(s.garage->IsGarageOpen());
    EXPECT_EQ(s.garage->CurrentLevel(), 0);
    EXPECT_EQ(s.tw.ErrorCount(), 0);
}

TEST(Garage, AReachedPriceTakesOnlyTheRestLevelsUpAndOpensTheOffer) {
    GarageScene s;
    s.garage->SetDepositedMoney(80);
    s.core->EarnMoney(100);
    s.MoveCar(kGaragePosition);
    s.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(s.Balance(), 30.f);
    EXPECT_EQ(s.garage->CurrentLevel(), 1);
    EXPECT_FLOAT_EQ(s.garage->DepositedMoney(), 0.f);
    EXPECT_EQ(s.text->GetText(), "0$/300$");
    EXPECT_TRUE(s.garage->IsGarageOpen());
    EXPECT_TRUE(s.screen->IsActive());
    EXPECT_EQ(CountActive(s.first), 3) << "nothing used yet: the first-level cards";
    EXPECT_EQ(Vortanix::GarageReport::Of(s.tw.world).OffersShown(), 1);

    // While the offer is open the car sits in the garage and no money moves.
    s.core->EarnMoney(50);
    s.StepSeconds(1);
    EXPECT_FLOAT_EQ(s.Balance(), 80.f);
    EXPECT_FLOAT_EQ(s.garage->DepositedMoney(), 0.f);
}

TEST(Garage, ASmallBalanceTakesItsOwnTime) {
    GarageScene s;
    s.core->EarnMoney(0.3f);
    s.MoveCar(kGaragePosition);
    s.StepSeconds(0.16);
    EXPECT_LT(s.garage->DepositedMoney(), 0.25f);
    s.StepSeconds(0.2);  // 0.36 s in: a half-second deposit would hold about 0.22 now
    EXPECT_FLOAT_EQ(s.garage->DepositedMoney(), 0.3f);
    EXPECT_NEAR(s.Balance(), 0.f, 1e-6f);
}

TEST(Garage, LeavingMidDepositKeepsWhatMovedOnBothSides) {
    GarageScene s;
    s.core->EarnMoney(100);
    s.MoveCar(kGaragePosition);
    s.StepSeconds(0.2);
    s.MoveCar(kOutside);
    const float deposited = s.garage->DepositedMoney();
    ASSERT_GT(deposited, 0.f);
    ASSERT_LT(deposited, 100.f);
    s.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(s.garage->DepositedMoney(), deposited);
    EXPECT_NEAR(s.Balance(), 100.f - deposited, 1e-3f);
    // Coming back drains the rest.
    s.MoveCar(kGaragePosition);
    s.StepSeconds(0.6);
    EXPECT_NEAR(s.garage->DepositedMoney(), 100.f, 1e-3f);
    EXPECT_EQ(s.tw.ErrorCount(), 0);
}

TEST(Garage, TheBadgeShowsWhileTheNextLevelIsAffordableAndNeverAtTheTop) {
    GarageScene s({kEconomy}, {150});
    EXPECT_FALSE(s.badge->ActiveSelf());
    s.core->EarnMoney(100);
    EXPECT_FALSE(s.badge->ActiveSelf());
    EXPECT_FALSE(s.garage->IsMoneyEnoughForNextLevel());
    s.core->EarnMoney(50);
    EXPECT_TRUE(s.badge->ActiveSelf());
    EXPECT_TRUE(s.garage->IsMoneyEnoughForNextLevel());

    s.MoveCar(kGaragePosition);
    s.StepSeconds(0.6);
    ASSERT_EQ(s.garage->CurrentLevel(), 1) << "the only level bought";
    EXPECT_FALSE(s.badge->ActiveSelf());
    s.Tap(s.screen->ActiveCells().front());
    s.MoveCar(kOutside);
    s.StepSeconds(0.3);
    s.core->EarnMoney(1000);
    EXPECT_FALSE(s.badge->ActiveSelf());
    EXPECT_FALSE(s.garage->CanAffordNewLevelUp(1e9f));
    EXPECT_FLOAT_EQ(s.bar->FillAmount(), 1.f);
    EXPECT_TRUE(s.text->Owner().ActiveSelf());
    EXPECT_EQ(s.tw.ErrorCount(), 0) << "earning at the top level is no fault";
    s.MoveCar(kGaragePosition);
    s.StepSeconds(0.6);
    EXPECT_FLOAT_EQ(s.Balance(), 1000.f) << "the top level takes no more money";
    EXPECT_EQ(s.tw.ErrorCount(), 0) << "driving over the pad at the top level is no fault";

    nlohmann::json report;
    for (auto& write : s.tw.world.reportWriters) write(report);
    EXPECT_EQ(report["garage"]["carLevel"], 1);
    EXPECT_TRUE(report["garage"]["nextPrice"].is_null());
    EXPECT_EQ(report["garage"]["offersShown"], 1);
    EXPECT_EQ(report["garage"]["picked"].size(), 1u);
}

// --- the offer -------------------------------------------------------------------------------------

/// Registered while it lives; answers what the test says.
struct FakeTutorial : Vortanix::ITutorialState {
    FakeTutorial() { Register(this); }
    bool IsTutorialActive() const override { return true; }
};

TEST(Garage, TheCardSetFollowsTheUsesAndTheTutorial) {
    GarageScene s({kEconomy}, {10, 20, 30});
    s.core->EarnMoney(100);
    s.MoveCar(kGaragePosition);
    s.StepSeconds(0.6);
    ASSERT_TRUE(s.screen->IsActive());
    EXPECT_EQ(CountActive(s.first), 3);
    EXPECT_EQ(CountActive(s.used), 0);
    s.Tap(s.first[0]);
    EXPECT_EQ(ConsumableController::NumberOfUsedConsumables(), 1);
    s.StepSeconds(0.3);  // slides down, the garage closes, the car still inside deposits again
    s.StepSeconds(0.6);
    ASSERT_EQ(s.garage->CurrentLevel(), 2);
    EXPECT_EQ(CountActive(s.used), 3) << "after a first use: the consumable cards";
    EXPECT_EQ(CountActive(s.first), 0);
    s.Tap(s.used[1]);
    s.StepSeconds(0.3);
    {
        FakeTutorial tutorial;
        s.StepSeconds(0.6);
        ASSERT_EQ(s.garage->CurrentLevel(), 3);
        EXPECT_EQ(CountActive(s.tutorial), 3);
    }
    EXPECT_EQ(Vortanix::GarageReport::Of(s.tw.world).Picked().size(), 2u);
}

TEST(Garage, ACardsOwnListComesFirstAndFallsBackToItsKindWhenUsedUpOrUnknown) {
    GarageScene s;
    const struct {
        const char* list;
        ConsumableType kind;
    } cards[] = {{"w-rifle", ConsumableType::PassiveUpgrade}, {"no-such-thing", ConsumableType::Weapon},
                 {"w-saw", ConsumableType::None}};
    for (int i = 0; i < 3; ++i) {
        s.used[i]->specificConsumable = true;
        s.used[i]->consumablesToChooseFrom = {cards[i].list};
        s.used[i]->suggestedCellType = cards[i].kind;
    }
    s.garage->consumableController()->FindByGuid("w-rifle")->Use();  // a weapon is taken once
    s.garage->OpenGarage();
    ASSERT_EQ(CountActive(s.used), 3);
    EXPECT_EQ(s.used[0]->BindedConsumable()->Type(), ConsumableType::PassiveUpgrade);
    EXPECT_EQ(s.used[1]->BindedConsumable()->Type(), ConsumableType::Weapon);
    EXPECT_TRUE(s.tw.log->HasContaining(engine::LogLevel::Warning, "no-such-thing"));
    EXPECT_EQ(s.used[2]->BindedConsumable()->guid, "w-saw");
}

TEST(Garage, FewerUsableConsumablesThanCardsGiveFewerCardsAndNoneClosesAtOnce) {
    GarageScene s({kGarage}, {10, 20, 30, 40, 50});  // a rifle (once) and luck (twice)
    s.core->EarnMoney(100);
    s.MoveCar(kGaragePosition);
    s.StepSeconds(0.6);
    ASSERT_TRUE(s.screen->IsActive());
    EXPECT_EQ(CountActive(s.first), 2);
    EXPECT_TRUE(s.tw.HasWarning("Not enough consumables"));
    s.Tap(s.first[0]);
    s.StepSeconds(0.3);
    EXPECT_FALSE(s.screen->IsActive());
    EXPECT_FALSE(s.garage->IsGarageOpen());
    s.StepSeconds(0.6);
    ASSERT_EQ(s.garage->CurrentLevel(), 2);
    s.Tap(s.screen->ActiveCells().front());
    s.StepSeconds(0.3);
    s.StepSeconds(0.6);
    ASSERT_EQ(s.garage->CurrentLevel(), 3);
    s.Tap(s.screen->ActiveCells().front());
    s.StepSeconds(0.3);
    ASSERT_EQ(s.Log().size(), 3u) << "rifle, luck, luck: nothing usable is left";

    // The next level-up finds nothing to offer: the garage shuts at once, keeps no offer and takes
    // money again.
    s.StepSeconds(0.6);
    EXPECT_EQ(s.garage->CurrentLevel(), 4) << "the last 40 pay the price of 40 exactly";
    EXPECT_TRUE(s.tw.HasWarning("The garage has no consumable left to offer; it closes without an offer"));
    EXPECT_FALSE(s.screen->IsActive());
    EXPECT_FALSE(s.garage->IsGarageOpen());
    EXPECT_FALSE(s.Store().HasKey(GarageController::OpenOfferKey));
    EXPECT_EQ(s.tw.ErrorCount(), 0);
}

TEST(Garage, TwoQuickTapsWearOneConsumableAndTheScreenClosesWhilePaused) {
    GarageScene s;
    s.tw.world.GetTime().SetTimeScale(0);
    s.garage->OpenGarage();
    s.Step(30);  // half a second of real time: the reveal runs on unscaled time
    ASSERT_EQ(CountActive(s.first), 3);
    for (auto* c : s.first) EXPECT_FLOAT_EQ(c->GetTransform().LocalScale().x, 1.f);
    s.Tap(s.first[0]);
    s.Tap(s.first[1]);
    s.first[2]->OnConsumableSelected();
    EXPECT_EQ(ConsumableController::NumberOfUsedConsumables(), 1);
    EXPECT_EQ(s.Log().size(), 1u);
    s.Step(20);
    EXPECT_FALSE(s.screen->IsActive());
    EXPECT_FALSE(s.garage->IsGarageOpen());
    EXPECT_EQ(s.screen->parentRectTransform->anchoredPosition, engine::Vec2(0, 0));
}

// --- kept across restarts --------------------------------------------------------------------------

TEST(Garage, DepositLevelAndAnOpenOfferOutliveTheWorldUntilPicked) {
    std::string dataDir;
    std::vector<std::string> offered;
    {
        GarageScene s;
        s.garage->SetCurrentLevel(1);
        s.garage->SetDepositedMoney(299);
        s.core->EarnMoney(5);
        s.MoveCar(kGaragePosition);
        s.StepSeconds(0.6);
        ASSERT_EQ(s.garage->CurrentLevel(), 2);
        offered = s.Shown();
        ASSERT_EQ(offered.size(), 3u);
        dataDir = s.tw.dataDir.string();
    }
    {
        GarageScene again({kEconomy}, {150, 300, 450}, dataDir);
        EXPECT_EQ(again.garage->CurrentLevel(), 2);
        EXPECT_FLOAT_EQ(again.Balance(), 4.f);
        again.Step(3);
        EXPECT_TRUE(again.garage->IsGarageOpen()) << "the offer comes back before any money moves";
        EXPECT_EQ(again.Shown(), offered);

        // A level reload while it is open: the new garage shows it once more.
        again.ReloadLevel();
        EXPECT_TRUE(again.screen->IsActive());
        EXPECT_EQ(again.Shown(), offered);
        again.Tap(again.screen->ActiveCells()[1]);
        again.StepSeconds(0.3);
        EXPECT_EQ(again.Log(), std::vector<std::string>{offered[1]});
    }
    GarageScene third({kEconomy}, {150, 300, 450}, dataDir);
    third.Step(3);
    EXPECT_FALSE(third.garage->IsGarageOpen());
    EXPECT_FALSE(third.screen->IsActive());
    EXPECT_EQ(third.text->GetText(), "0$/450$");
}

TEST(Garage, TheScreenFollowsTheGarageOfTheLevelNowLoaded) {
    GarageScene s({kEconomy}, {10, 20});
    s.ReloadLevel();
    EXPECT_EQ(s.screen->Garage(), s.garage);
    s.core->EarnMoney(10);
    s.MoveCar(kOutside);
    s.MoveCar(kGaragePosition);
    s.StepSeconds(0.6);
    EXPECT_TRUE(s.screen->IsActive()) << "opened by the new garage";
    EXPECT_EQ(Vortanix::GarageReport::Of(s.tw.world).OffersShown(), 1);
}

TEST(Garage, AStoredLevelOrDepositNoPlayCanWriteIsReportedAndReset) {
    std::string dataDir;
    {
        vxtest::TestWorld seed;
        seed.world.Service<engine::SettingsStore>().SetInt(GarageController::CarLevelKey, -3);
        seed.world.Service<engine::SettingsStore>().SetFloat(GarageController::DepositedMoneyKey, -5);
        dataDir = seed.dataDir.string();
    }
    GarageScene s({kEconomy}, {150, 300}, dataDir);
    EXPECT_TRUE(s.tw.log->HasContaining(engine::LogLevel::Error, "car_level in the settings store: -3"));
    EXPECT_TRUE(s.tw.log->HasContaining(engine::LogLevel::Error, "deposited_money in the settings store: -5"));
    EXPECT_EQ(s.garage->CurrentLevel(), 0);
    EXPECT_EQ(s.text->GetText(), "0$/150$");
}

// --- bad prices ------------------------------------------------------------------------------------

TEST(Garage, BadPriceListsAreNamedWithTheirFileAndTheGameGoesOn) {
    struct Case {
        const char* file;
        const char* fault;
        std::vector<float> kept;
    };
    for (const Case& k : {Case{"garage_empty", "levelUpCosts: the list is empty", {}},
                          Case{"garage_zero", "entry 1 (0) is not above 0", {50, 40}},
                          Case{"garage_falling", "entry 1 (80) is not above entry 0 (100)", {100, 80}}}) {
        vxtest::TestWorld tw;
        AssetsFolder assets(kGarage);
        SceneObject* o = engine::Instantiate(tw.world, engine::TemplateRef{std::string("templates/") + k.file + ".json"});
        ASSERT_NE(o, nullptr) << k.file;
        EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error, std::string(k.file) + ".json")) << k.file;
        EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error, k.fault)) << k.file;
        auto* garage = o->GetComponent<GarageController>();
        EXPECT_EQ(garage->levelUpCosts.prices, k.kept) << k.file;
        tw.Step(2);
        EXPECT_EQ(garage->IsMaxLevel(), k.kept.empty());
    }
}

}  // namespace
}  // namespace economy_test
