// The shipped garage: the arena's price list is sound and its first price is within reach of what
// level 1 pays at the least, the pad's bar, text and badge are wired, and the offer screen's cards name
// consumables that exist.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/core/paths.h"
#include "engine/core/scene_object.h"
#include "engine/scene/instantiate.h"
#include "engine/input/touch_input.h"
#include "engine/ui/text.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/economy/consumables/consumable_catalog.h"
#include "game/economy/consumables/consumable_controller.h"
#include "game/economy/garage/consumable_cell.h"
#include "game/core/action_manager.h"
#include "game/economy/garage/garage_controller.h"
#include "game/economy/garage/garage_ui_controller.h"
#include "tests/support/test_world.h"

namespace {

using nlohmann::json;

json ReadAsset(const std::string& relative) {
    std::ifstream in(engine::Paths::Asset(relative));
    return json::parse(in, nullptr, false);
}

/// The first component of `type` in a template file's root object; null when none.
json RootComponent(const json& templ, const std::string& type) {
    for (const json& c : templ.value("components", json::array()))
        if (c.value("type", "") == type) return c;
    return nullptr;
}

/// The least money level 1 pays: every enemy of its waves dropping the fewest coins its template
/// allows (the lower end of moneyRewardRange, since the coin draw excludes the upper end) of its
/// moneyValue, times the micro-wave's moneyFactor with halves rounded to even, at luck 0. Health packs,
/// magnets and luck only add to it.
double LeastLevelOneMoney() {
    const json level = ReadAsset("data/levels/level_1.json");
    const json waves = ReadAsset(level.at("waveData").get<std::string>());
    double total = 0;
    for (const json& wave : waves.at("waves"))
        for (const json& mini : wave.at("miniWave"))
            for (const json& micro : mini.at("microWaves")) {
                const json& data = micro.contains("humanData") ? micro["humanData"] : micro.value("carData", json());
                if (!data.is_object()) continue;
                const json enemy = RootComponent(ReadAsset(data.at("template").get<std::string>()), "Vortanix.Enemy");
                if (enemy.is_null()) continue;
                const double coins = enemy.at("moneyRewardRange")[0].get<double>() * data.value("moneyFactor", 1.0);
                total += micro.value("count", 1) * std::nearbyint(coins) * enemy.value("moneyValue", 1.0);
            }
    return total;
}

TEST(ShippedGarage, PricesRiseAndTheFirstIsWithinLevelOnesLeastMoney) {
    vxtest::TestWorld tw;
    tw.CreateWith<Managers::ActionManager>("ActionManager");  // the arena's level-up triggers follow its events
    engine::SceneObject* arena = engine::Instantiate(tw.world, engine::TemplateRef{"templates/levels/arena.json"});
    ASSERT_NE(arena, nullptr);
    auto* garage = Vortanix::GarageController::Instance();
    ASSERT_NE(garage, nullptr);
    EXPECT_EQ(Vortanix::LevelUpCosts::Fault(garage->levelUpCosts.prices), "");
    const double least = LeastLevelOneMoney();
    EXPECT_GT(least, 50) << "the waves or the people's drops no longer read as expected";
    ASSERT_FALSE(garage->levelUpCosts.empty());
    EXPECT_LE(garage->levelUpCosts[0], least);
    EXPECT_TRUE(garage->progressBar && garage->progressText && garage->newUpgradeAvailableNotification);
    EXPECT_EQ(garage->consumableController(), garage->Owner().GetComponent<Vortanix::Consumables::ConsumableController>());
    tw.Step(2);
    EXPECT_EQ(garage->progressText->GetText(), "0$/" + std::to_string(static_cast<int>(garage->levelUpCosts[0])) + "$");
    EXPECT_FALSE(garage->newUpgradeAvailableNotification->ActiveSelf());
    EXPECT_EQ(tw.log->Count(engine::LogLevel::Error), 0);
}

// The price tag and the LEVEL UP! badge float in the air above the pad, where the start screen puts
// its title: they show only while a game runs.
TEST(ShippedGarage, ItsSignsShowOnlyWhileAGameRuns) {
    vxtest::TestWorld tw;
    tw.CreateWith<engine::input::TouchInput>("TouchInput");
    tw.CreateWith<Managers::ActionManager>("ActionManager");
    auto* core = tw.CreateWith<Managers::CoreManager>("CoreManager");
    core->autoStart = false;
    engine::SceneObject* arena = engine::Instantiate(tw.world, engine::TemplateRef{"templates/levels/arena.json"});
    ASSERT_NE(arena, nullptr);
    auto* garage = Vortanix::GarageController::Instance();
    ASSERT_NE(garage, nullptr);
    engine::SceneObject& tag = garage->progressText->Owner();
    tw.Step(2);
    EXPECT_FALSE(tag.ActiveInHierarchy()) << "before play";
    core->EarnMoney(garage->levelUpCosts[0]);
    tw.Step();
    EXPECT_FALSE(garage->newUpgradeAvailableNotification->ActiveInHierarchy()) << "affordable, but before play";

    core->StartGame();
    tw.Step();
    EXPECT_TRUE(tag.ActiveInHierarchy());
    EXPECT_TRUE(garage->newUpgradeAvailableNotification->ActiveInHierarchy()) << "the garage still says when";
    core->LostGame();
    tw.Step();
    EXPECT_FALSE(tag.ActiveInHierarchy()) << "behind the end screen";
    EXPECT_EQ(tw.log->Count(engine::LogLevel::Error), 0);
}

TEST(ShippedGarage, TheOfferScreenStartsHiddenWithThreeCardsPerSetNamingRealConsumables) {
    vxtest::TestWorld tw;
    auto catalog = Vortanix::Consumables::ConsumableCatalog::Load(tw.world.Service<engine::AssetDatabase>());
    std::set<std::string> guids;
    for (const auto& [consumable, name] : catalog.names) guids.insert(consumable->guid);
    engine::SceneObject* root = engine::Instantiate(tw.world, engine::TemplateRef{"templates/ui/garage_screen.json"});
    ASSERT_NE(root, nullptr);
    auto* screen = root->GetComponent<Vortanix::GarageUIController>();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->activateWithParent);
    EXPECT_FALSE(screen->activateOnStart);
    EXPECT_TRUE(screen->parentRectTransform && screen->header && screen->background);
    for (const auto* set : {&screen->firstLevelCells, &screen->consumableCells, &screen->tutorialCells}) {
        ASSERT_EQ(set->size(), 3u);
        for (const auto& cell : *set) {
            ASSERT_TRUE(cell);
            EXPECT_TRUE(cell->consumableName && cell->consumableDescription && cell->iconImage && cell->boostArrow);
            for (const std::string& guid : cell->consumablesToChooseFrom) EXPECT_TRUE(guids.count(guid)) << guid;
        }
    }
    screen->Initialize();
    EXPECT_FALSE(screen->IsActive());
    EXPECT_TRUE(screen->ActiveCells().empty());
    EXPECT_EQ(tw.log->Count(engine::LogLevel::Error), 0);
}

}  // namespace
