// Win, next level, lose, restart, win on the shipped main scene. The level's objects (car, garage,
// consumable controller, spawner) are replaced at every step while the screens, the offer screen and
// the skill bar stay: after each step the garage must still deposit and offer, the skill bar must show
// what the car wears, and the car must carry its weapons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_manager.h"
#include "game/core/core_manager.h"
#include "game/economy/consumables/consumable.h"
#include "game/economy/consumables/consumable_controller.h"
#include "game/economy/garage/consumable_cell.h"
#include "game/economy/garage/garage_controller.h"
#include "game/economy/skills/skill_ui_controller.h"
#include "game/enemies/waves/wave_spawner.h"
#include "game/screens/end_ui_controller.h"
#include "game/vehicle/persistant_data.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "tests/support/test_world.h"

namespace {

using Vortanix::Consumables::ConsumableCell;

struct Flow {
    vxtest::TestWorld tw;
    Managers::CoreManager* core = nullptr;
    UI::EndUIController* end = nullptr;
    Vortanix::SkillUIController* bar = nullptr;
    std::vector<std::string> worn;  // guids picked so far, in order

    Flow() {
        Vortanix::PersistantData{.TutorialDone = true}.Save();  // a returning player, past the tutorial
        tw.world.Service<engine::SceneManager>().LoadSceneNow(1);
        tw.Step(5);
        core = Managers::CoreManager::Instance();
        end = tw.world.FindFirst<UI::EndUIController>(true);
        bar = tw.world.FindFirst<Vortanix::SkillUIController>(true);
    }

    void Play() {
        if (!core->IsGameStarted()) core->StartGame();
        tw.Step(3);
    }

    /// Money for the next level, the car parked on the garage pad, and the first card picked.
    void LevelUpInTheGarage() {
        auto* garage = Vortanix::GarageController::Instance();
        ASSERT_TRUE(garage);
        ASSERT_FALSE(garage->IsMaxLevel());
        core->EarnMoney(garage->NextPrice() - garage->DepositedMoney());
        auto* player = Vortanix::PlayerController::Instance();
        player->Owner().GetTransform().SetPosition(garage->Owner().GetTransform().Position() + engine::Vec3(0, 0.3f, 0));
        if (auto* body = player->Body()) body->SetVelocity(engine::Vec3(0));
        const int levelBefore = garage->CurrentLevel();
        ConsumableCell* card = nullptr;
        for (int frame = 0; frame < 240 && !card; ++frame) {
            tw.Step();
            for (ConsumableCell* c : tw.world.FindAll<ConsumableCell>())
                if (c->IsActive() && c->BindedConsumable()) card = c;
        }
        ASSERT_TRUE(card) << "the garage opened its offer";
        EXPECT_EQ(garage->CurrentLevel(), levelBefore + 1);
        tw.StepSeconds(1);  // the reveal
        worn.push_back(card->BindedConsumable()->guid);
        card->OnConsumableSelected();
        tw.StepSeconds(1);  // the slide away
        EXPECT_FALSE(garage->IsGarageOpen());
    }

    /// The bar shows every worn consumable once, and the car fires every worn weapon.
    void ExpectTheBuildIsBack(const char* step) {
        SCOPED_TRACE(step);
        std::vector<std::string> shown;
        for (const auto* row : {&bar->weaponCells, &bar->skillCells})
            for (const auto& cell : *row)
                if (cell && !cell->IsLocked()) shown.push_back(cell->BoundGuid());
        auto* player = Vortanix::PlayerController::Instance();
        ASSERT_TRUE(player && player->RCarController());
        auto* consumables = Vortanix::Consumables::ConsumableController::Instance();
        ASSERT_TRUE(consumables);
        for (const std::string& guid : worn) {
            const auto* c = consumables->FindByGuid(guid);
            ASSERT_TRUE(c);
            EXPECT_TRUE(c->IsUsed()) << guid;
            // Weapon upgrades (group -1) show on their weapon, not in a cell of their own.
            EXPECT_EQ(std::count(shown.begin(), shown.end(), guid), c->skillUIGroup >= 0 ? 1 : 0) << guid;
        }
        EXPECT_GE(player->RCarController()->activeGuns.size(),
                  static_cast<std::size_t>(std::count_if(worn.begin(), worn.end(), [](const std::string& g) {
                      return g.rfind("weapon-", 0) == 0;
                  })));
    }
};

TEST(LevelFlow, WinNextLoseRestartWinKeepsTheGarageTheBarAndTheBuildWorking) {
    Flow f;
    ASSERT_TRUE(f.core && f.end && f.bar);
    f.Play();
    f.LevelUpInTheGarage();
    f.ExpectTheBuildIsBack("first level, after the first pick");

    f.core->WinGame();
    f.tw.StepSeconds(3);
    f.end->NextLevel();
    f.tw.Step(5);
    EXPECT_EQ(f.core->Level(), 1);
    f.ExpectTheBuildIsBack("next level");
    f.Play();
    auto* spawner = Vortanix::WaveLogic::WaveSpawner::Instance();
    ASSERT_TRUE(spawner);
    f.LevelUpInTheGarage();
    f.ExpectTheBuildIsBack("next level, after the second pick");

    f.core->LostGame();
    f.tw.StepSeconds(3);
    f.end->RestartLevel();
    f.tw.Step(5);
    EXPECT_EQ(f.core->Level(), 1);
    EXPECT_NE(Vortanix::WaveLogic::WaveSpawner::Instance(), nullptr);
    f.ExpectTheBuildIsBack("restarted level");
    f.Play();
    f.LevelUpInTheGarage();
    f.ExpectTheBuildIsBack("restarted level, after the third pick");
    f.core->WinGame();
    f.tw.StepSeconds(3);
    EXPECT_EQ(f.tw.ErrorCount(), 0);
}

}  // namespace
