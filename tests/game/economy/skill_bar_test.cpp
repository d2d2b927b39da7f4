// The skill bar on a car and consumable controller built in code (consumables of
// tests/fixtures/skill_bar): each consumable once in its row, a full row, cooldown fills on the game
// clock, and a level reload that brings a new controller and a new car.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/instantiate.h"
#include "engine/ui/image.h"
#include "game/economy/consumables/consumable_controller.h"
#include "game/economy/consumables/passive_upgrade.h"
#include "game/economy/consumables/weapon_consumable.h"
#include "game/economy/skills/skill_ui_controller.h"
#include "tests/game/economy/economy_fixture.h"

namespace economy_test {
namespace {

using Vortanix::SkillCell;
using Vortanix::SkillUIController;
using Vortanix::Consumables::Consumable;
using Vortanix::Consumables::ConsumableController;

class SkillBarTest : public EconomyTest {
protected:
    SkillBarTest() : EconomyTest(std::string(VX_FIXTURES) + "/skill_bar") {}

    void SetUp() override {
        EconomyTest::SetUp();
        engine::World::CreationBatch batch(tw.world);
        bar = tw.CreateWith<SkillUIController>("SkillBar");
        for (int i = 0; i < 4; ++i) bar->weaponCells.emplace_back(MakeCell("weapon cell"));
        for (int i = 0; i < 4; ++i) bar->skillCells.emplace_back(MakeCell("skill cell"));
    }

    /// A cell as the template has it: background, icon, cooldown overlay and lock.
    SkillCell* MakeCell(const std::string& name) {
        SceneObject& o = tw.Create(name, &bar->Owner());
        auto* cell = o.AddComponent<SkillCell>();
        cell->backgroundImage.Reset(o.AddComponent<engine::ui::Image>());
        cell->iconImage.Reset(tw.Create("icon", &o).AddComponent<engine::ui::Image>());
        auto* cooldown = tw.Create("cooldown", &o).AddComponent<engine::ui::Image>();
        cooldown->type = engine::ui::ImageType::Filled;
        cooldown->fillMethod = engine::ui::FillMethod::Radial360;
        cell->cooldownImage.Reset(cooldown);
        cell->lockObject.Reset(&tw.Create("lock", &o));
        return cell;
    }

    /// The level's part: a car and its consumable controller, through the controller's replay.
    void LoadLevel() {
        {
            engine::World::CreationBatch batch(tw.world);
            player = MakeCar();
            garage = &tw.Create("garage");
            controller = garage->AddComponent<ConsumableController>();
        }
        actions->OnNewLevelLoaded.Raise();
        Step(2);
    }
    /// What the level manager does on a reload: the level's objects go at once, the next copy comes.
    void ReloadLevel() {
        tw.world.DestroyNow(*garage);
        tw.world.DestroyNow(player->Owner());
        LoadLevel();
    }
    void Use(const std::string& guid) {
        const Consumable* c = controller->FindByGuid(guid);
        ASSERT_NE(c, nullptr) << guid;
        c->Use();
    }
    static std::vector<std::string> Row(const std::vector<engine::Ref<SkillCell>>& cells) {
        std::vector<std::string> guids;
        for (const auto& c : cells) guids.push_back(c->IsLocked() ? "-" : c->BoundGuid());
        return guids;
    }
    static std::vector<std::string> Icons(const std::vector<engine::Ref<SkillCell>>& cells) {
        std::vector<std::string> icons;
        for (const auto& c : cells) icons.push_back(c->iconImage->Enabled() ? c->iconImage->sprite : "-");
        return icons;
    }
    WeaponController* CarWeapon(Vortanix::WeaponType type) { return player->RCarController()->WeaponControllers[type]; }

    SkillUIController* bar = nullptr;
    Vortanix::PlayerController* player = nullptr;
    SceneObject* garage = nullptr;
    ConsumableController* controller = nullptr;
};

TEST_F(SkillBarTest, EachConsumableOnceInTheFirstEmptyCellOfItsRow) {
    LoadLevel();
    Use("p-luck");
    Use("w-rifle");
    Use("p-luck");
    Use("u-rate");  // group -1: never shown
    Use("p-luck");
    Use("w-rocket");
    EXPECT_EQ(Row(bar->weaponCells), (std::vector<std::string>{"w-rifle", "w-rocket", "-", "-"}));
    EXPECT_EQ(Row(bar->skillCells), (std::vector<std::string>{"p-luck", "-", "-", "-"}));
    EXPECT_EQ(Icons(bar->weaponCells), (std::vector<std::string>{"icons/rifle.png", "icons/rocket.png", "-", "-"}));
    EXPECT_EQ(bar->weaponCells[0]->bindedWeapon.Get(), CarWeapon(Vortanix::Rifle));
    EXPECT_EQ(bar->skillCells[0]->bindedWeapon.Get(), nullptr);
    EXPECT_FALSE(bar->weaponCells[0]->cooldownImage->Enabled()) << "no cooldown shown before the first shot";
    EXPECT_EQ(tw.ErrorCount(), 0);

    // Cleared cells take nothing placed before.
    bar->ClearAll();
    Use("p-luck");
    EXPECT_EQ(Row(bar->skillCells), (std::vector<std::string>{"-", "-", "-", "-"}));
    EXPECT_TRUE(bar->weaponCells[0]->IsLocked());
    EXPECT_EQ(bar->weaponCells[0]->bindedWeapon.Get(), nullptr);
}

TEST_F(SkillBarTest, AFullRowIsAnErrorAndAWeaponTheCarLacksIsNotShown) {
    LoadLevel();
    std::vector<Vortanix::Consumables::PassiveUpgrade> upgrades(5);
    for (int i = 0; i < 5; ++i) {
        upgrades[i].guid = "p" + std::to_string(i);
        upgrades[i].skillUIGroup = 1;
        bar->OnConsumableUsed(upgrades[i]);
    }
    EXPECT_EQ(Row(bar->skillCells), (std::vector<std::string>{"p0", "p1", "p2", "p3"}));
    EXPECT_TRUE(tw.HasError("No empty cell left at group 1"));

    Vortanix::Consumables::WeaponConsumable shield;
    shield.guid = "w-shield";
    shield.weaponType = Vortanix::Shield;
    player->RCarController()->WeaponControllers.erase(Vortanix::Shield);
    bar->OnConsumableUsed(shield);
    EXPECT_EQ(Row(bar->weaponCells), (std::vector<std::string>{"-", "-", "-", "-"}));
    EXPECT_TRUE(tw.HasWarning("The car carries no weapon of type 5; w-shield is not shown in the skill bar"));
}

TEST_F(SkillBarTest, AGunAtFourShotsASecondRefillsItsCellEveryQuarterSecond) {
    LoadLevel();
    Use("w-rifle");
    auto* gun = CarWeapon(Vortanix::Rifle)->GetComponent<Vortanix::GunController>();
    gun->fireRate = 4;
    gun->SetFireStatus(true);
    SkillCell& cell = *bar->weaponCells[0];
    std::vector<double> refills;
    float last = cell.cooldownImage->FillAmount();
    for (int frame = 0; frame < 100; ++frame) {  // 2 s of 0.02 s frames
        Step();
        const float fill = cell.cooldownImage->FillAmount();
        if (fill > last + 0.5f) refills.push_back(tw.world.GetTime().GameTimeExact());
        last = fill;
    }
    ASSERT_GE(refills.size(), 7u);
    for (std::size_t i = 1; i < refills.size(); ++i) EXPECT_NEAR(refills[i] - refills[i - 1], 0.25, 0.021) << i;
    EXPECT_TRUE(cell.cooldownImage->Enabled());
    EXPECT_TRUE(tw.HasInfo("Counter started 0.25"));
}

TEST_F(SkillBarTest, TheCooldownDrainsOnScaledGameTimeAndStaysShownEmpty) {
    LoadLevel();
    Use("w-rifle");
    SkillCell& cell = *bar->weaponCells[0];
    tw.world.GetTime().SetTimeScale(0.5f);
    CarWeapon(Vortanix::Rifle)->CounterStarted.Raise(1.f);
    EXPECT_TRUE(tw.HasInfo("Counter started 1"));
    EXPECT_FLOAT_EQ(cell.cooldownImage->FillAmount(), 1);
    StepSeconds(1.0);  // half a second of game time
    EXPECT_NEAR(cell.cooldownImage->FillAmount(), 0.5f, 0.03f);
    EXPECT_FALSE(tw.HasInfo("Counted finished"));
    StepSeconds(1.1);
    EXPECT_TRUE(tw.HasInfo("Counted finished"));
    EXPECT_FLOAT_EQ(cell.cooldownImage->FillAmount(), 0);
    EXPECT_FLOAT_EQ(cell.CounterTimer(), 0);
    EXPECT_TRUE(cell.cooldownImage->Enabled());
}

TEST_F(SkillBarTest, AfterALevelReloadTheSameCellsFollowTheNewCar) {
    LoadLevel();
    Use("w-rifle");
    Use("p-luck");
    Use("w-rocket");
    const auto weapons = Row(bar->weaponCells), skills = Row(bar->skillCells), icons = Icons(bar->weaponCells);
    engine::Ref<WeaponController> oldRifle(CarWeapon(Vortanix::Rifle));

    ReloadLevel();
    EXPECT_FALSE(oldRifle);
    EXPECT_EQ(Row(bar->weaponCells), weapons) << "the replayed log fills the bar in the same order";
    EXPECT_EQ(Row(bar->skillCells), skills);
    EXPECT_EQ(Icons(bar->weaponCells), icons);
    SkillCell& rifleCell = *bar->weaponCells[0];
    ASSERT_EQ(rifleCell.bindedWeapon.Get(), CarWeapon(Vortanix::Rifle));
    CarWeapon(Vortanix::Rifle)->CounterStarted.Raise(0.5f);
    EXPECT_FLOAT_EQ(rifleCell.CounterTimer(), 0.5f);
    EXPECT_EQ(tw.ErrorCount(), 0);

    // A level whose car wears nothing yet: the bar starts empty.
    Store().DeleteKey("consumables");
    ReloadLevel();
    EXPECT_EQ(Row(bar->weaponCells), (std::vector<std::string>{"-", "-", "-", "-"}));
    EXPECT_EQ(Row(bar->skillCells), (std::vector<std::string>{"-", "-", "-", "-"}));
}

TEST(SkillBarContent, TheShippedBarHasFourEmptyWiredCellsInEachRow) {
    vxtest::TestWorld tw;
    SceneObject* o = engine::Instantiate(tw.world, TemplateRef{"templates/ui/skill_bar.json"});
    ASSERT_NE(o, nullptr);
    tw.Step();
    auto* bar = o->GetComponent<SkillUIController>();
    ASSERT_NE(bar, nullptr);
    for (const auto* row : {&bar->weaponCells, &bar->skillCells}) {
        ASSERT_EQ(row->size(), 4u);
        for (const auto& cell : *row) {
            ASSERT_TRUE(cell);
            EXPECT_TRUE(cell->IsLocked());
            ASSERT_TRUE(cell->iconImage && cell->cooldownImage && cell->backgroundImage);
            EXPECT_FALSE(cell->iconImage->Enabled()) << "an empty cell shows its lock, not a white icon";
            EXPECT_FALSE(cell->cooldownImage->Enabled());
            EXPECT_EQ(cell->cooldownImage->fillMethod, engine::ui::FillMethod::Radial360);
        }
    }
    EXPECT_EQ(tw.ErrorCount(), 0);
}

}  // namespace
}  // namespace economy_test
