// The consumable controller on the fixture assets (tests/fixtures/economy) and a car built in code:
// each kind's usability, offers, wearing, the use log's stored text and its replay after a restart.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/core/random.h"
#include "game/core/array_store.h"
#include "game/economy/consumables/consumable_controller.h"
#include "tests/game/economy/economy_fixture.h"

namespace economy_test {
namespace {

using Vortanix::Consumables::Consumable;
using Vortanix::Consumables::ConsumableController;

// Shared steps for the controller tests. Start() has to run before C() or Gun(), which go through
// the pointers it sets. The inherited constructors let a derived fixture choose another assets
// folder.
class ConsumablesTest : public EconomyTest {
protected:
    using EconomyTest::EconomyTest;

    /// Car and controller, through the replay one frame after the controller's first frame.
    void Start() {
        {
            engine::World::CreationBatch batch(tw.world);
            player = MakeCar();
            controllerObject = &tw.Create("garage");
            controller = controllerObject->AddComponent<ConsumableController>();
        }
        Step(2);
    }
    /// The scene goes away (the counts with it) and comes back: what a level reload or a new launch does.
    void Restart() {
        // The settings store is a service of the world, which is not destroyed here, so the use
        // log survives while the car and controller go. The use counts are reached through a
        // static function, so the check below makes sure nothing carries over into the second
        // Start().
        tw.world.DestroyNow(*controllerObject);
        tw.world.DestroyNow(player->Owner());
        Step();
        EXPECT_TRUE(ConsumableController::ConsumableUseCounts().empty());
        Start();
    }
    // A helper that returns a value cannot use ASSERT, so an unknown guid records a failure and
    // hands back the blank member, which keeps the caller from dereferencing null.
    const Consumable& C(const std::string& guid) {
        const Consumable* c = controller->FindByGuid(guid);
        EXPECT_NE(c, nullptr) << guid;
        return c ? *c : missing;
    }
    // Only the Rifle and RocketLauncher slots of the fixture car carry a GunController; for the
    // other types there is none to return.
    Vortanix::GunController* Gun(Vortanix::WeaponType type) {
        return player->RCarController()->WeaponControllers[type]->GetComponent<Vortanix::GunController>();
    }
    // The default text keeps a key that was never written distinct from one that holds an empty
    // log.
    std::string StoredLog() { return Store().GetString("consumables", "<absent>"); }

    Vortanix::PlayerController* player = nullptr;
    SceneObject* controllerObject = nullptr;
    ConsumableController* controller = nullptr;
    Consumable missing;
};

// Comparing guids instead of pointers checks the order as well and makes a failed expectation
// readable.
std::vector<std::string> Guids(const std::vector<const Consumable*>& list) {
    std::vector<std::string> out;
    for (const Consumable* c : list) out.push_back(c->guid);
    return out;
}

TEST_F(ConsumablesTest, LoadsTheThreeFoldersWeaponsFirst) {
    Start();
    EXPECT_EQ(Guids(controller->AllConsumables()),
              (std::vector<std::string>{"w-ball", "w-rifle", "w-rocket", "w-saw", "w-shield", "p-health", "p-luck",
                                        "u-damage", "u-multi", "u-rate", "u-rocket-rate"}));
    EXPECT_EQ(controller->weaponDictionary.size(), 5u);
    EXPECT_EQ(controller->weaponDictionary.at(Vortanix::Shield)->guid, "w-shield");
    EXPECT_EQ(tw.ErrorCount(), 0);
}

TEST_F(ConsumablesTest, WeaponsOnceEachAndLimitedOnesUpToTheCap) {
    Start();
    // These three limited weapons fill the cap exactly, which sets up the refusal of w-ball below.
    for (const char* guid : {"w-rifle", "w-rocket", "w-saw"}) {
        EXPECT_TRUE(C(guid).CanUse()) << guid;
        C(guid).Use();
        EXPECT_FALSE(C(guid).CanUse()) << "taken once: " << guid;
    }
    EXPECT_TRUE(tw.HasInfo("Wearing consumable: rifle"));
    EXPECT_TRUE(player->RCarController()->IsGunActive(Vortanix::Rifle));
    EXPECT_FALSE(controller->CanPlayerWearNewWeapon());
    EXPECT_FALSE(C("w-ball").CanUse()) << "a fourth limited weapon";
    const auto weapons = controller->RequestAvailableWeapons();
    EXPECT_EQ(Guids(std::vector<const Consumable*>(weapons.begin(), weapons.end())),
              std::vector<std::string>{"w-shield"})
        << "unlimited weapons are still offered";
    // Use() checks usability itself: the refused call logs an error and leaves the count at 0.
    C("w-ball").Use();
    EXPECT_TRUE(tw.HasError("Can't use consumable"));
    EXPECT_EQ(C("w-ball").UseCount(), 0);
    // Nothing changes but the cap, so w-ball turning usable shows that the cap was the only thing
    // in its way, and that it is read at the time of the call.
    controller->maximumWeaponAvailable = 4;
    EXPECT_TRUE(C("w-ball").CanUse());
}

TEST_F(ConsumablesTest, WeaponWithoutAControllerIsNotUsable) {
    Start();
    // Fetched before the controller is destroyed, because C() looks the guid up through it.
    const Consumable& rifle = C("w-rifle");
    tw.world.DestroyNow(*controllerObject);
    EXPECT_FALSE(rifle.CanUse());
    EXPECT_TRUE(tw.HasError("ConsumableController is not found"));
}

TEST_F(ConsumablesTest, PassiveUpgradesUpToTheirCountAndInfiniteOnes) {
    Start();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(C("p-luck").CanUse());
        C("p-luck").Use();
    }
    EXPECT_FALSE(C("p-luck").CanUse()) << "maximumUsageCount 2";
    // One use gives 0.6 in the restart test and two give 1.1 here, so the second use adds 0.5.
    EXPECT_FLOAT_EQ(player->luck, 1.1f);
    for (int i = 0; i < 3; ++i) C("p-health").Use();
    EXPECT_TRUE(C("p-health").CanUse());
    EXPECT_EQ(C("p-health").UseCount(), 3);
    // The total counts uses, not distinct consumables: 2 of p-luck and 3 of p-health.
    EXPECT_EQ(ConsumableController::NumberOfUsedConsumables(), 5);
}

TEST_F(ConsumablesTest, WeaponUpgradesNeedTheirWeaponUsesLeftAndAWeaponThatTakesThem) {
    Start();
    EXPECT_FALSE(C("u-damage").CanUse()) << "Rifle not active yet";
    C("w-rifle").Use();
    // The rocket launcher is put on so that the refusal of u-rocket-rate below comes from its
    // burst fire and not from an inactive weapon.
    C("w-rocket").Use();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(C("u-damage").CanUse());
        C("u-damage").Use();
    }
    EXPECT_FALSE(C("u-damage").CanUse()) << "maximumUsageCount 3";
    EXPECT_FALSE(C("u-rocket-rate").CanUse()) << "a burst gun's clock does not read its fire rate";
    C("u-multi").Use();
    EXPECT_EQ(Gun(Vortanix::Rifle)->multiBulletCount, 2);
    EXPECT_FALSE(C("u-multi").CanUse()) << "infinite, but a second multi-shot would change nothing";
    // Taken before the refused pick, so that the comparison below would show an extra entry.
    const std::string log = StoredLog();
    C("u-multi").Use();
    EXPECT_TRUE(tw.HasError("Can't use consumable"));
    EXPECT_EQ(C("u-multi").UseCount(), 1);
    EXPECT_EQ(StoredLog(), log) << "a pick without an effect is neither counted nor logged";
    // By now u-damage is used up, u-rocket-rate is refused and u-multi would change nothing, which
    // leaves u-rate as the one upgrade that may be offered.
    for (auto* u : controller->RequestAvailableWeaponUpgrade()) EXPECT_TRUE(u->guid == "u-rate") << u->guid;
}

TEST_F(ConsumablesTest, OffersAreDistinctUsableOutsideTheForbiddenAndNoneWhenTooFew) {
    Start();
    C("w-rifle").Use();
    // Both entries are usable at this point, so it is the forbidden list, not CanUse(), that has
    // to keep them out of the offers.
    const std::vector<const Consumable*> forbidden{&C("w-saw"), &C("p-health")};
    // Offers are drawn at random, so the rules are checked over many draws. With the rifle worn
    // and two entries forbidden, seven candidates remain for each three.
    for (int i = 0; i < 200; ++i) {
        auto offer = controller->RequestConsumables(3, forbidden);
        ASSERT_EQ(offer.size(), 3u);
        std::set<const Consumable*> distinct(offer.begin(), offer.end());
        EXPECT_EQ(distinct.size(), 3u);
        for (const Consumable* c : offer) {
            EXPECT_TRUE(c->CanUse()) << c->guid;
            EXPECT_EQ(std::find(forbidden.begin(), forbidden.end(), c), forbidden.end()) << c->guid;
        }
    }
    // Everything except p-luck and u-rate is forbidden, which leaves two candidates for an offer
    // of three. The result is then an empty list with an error, not a shorter offer.
    std::vector<const Consumable*> most;
    for (const Consumable* c : controller->AllConsumables())
        if (c->guid != "p-luck" && c->guid != "u-rate") most.push_back(c);
    EXPECT_TRUE(controller->RequestConsumables(3, most).empty());
    EXPECT_TRUE(tw.HasError("Not enough consumables"));
    // The worn rifle fails CanUse() and p-luck is forbidden, so no candidate is left and the pick
    // is null.
    EXPECT_EQ(controller->RequestRandomConsumableFromList({&C("w-rifle"), &C("p-luck")}, {&C("p-luck")}), nullptr);
}

TEST(WeightedPickTest, AlwaysYieldsAndFollowsTheWeights) {
    // A fixed seed makes the counts the same on each run, so the tolerances below cannot fail by
    // chance now and then.
    engine::Random::SetSeed(7);
    std::vector<Consumable> items(10);
    std::vector<const Consumable*> list;
    for (auto& c : items) {
        c.weight = 0.1f;  // sums that do not land exactly on the total
        list.push_back(&c);
    }
    // The total weight becomes 9 * 0.1 + 0.4 = 1.3.
    items[9].weight = 0.4f;
    std::map<int, int> picks;
    constexpr int kDraws = 13000;
    for (int i = 0; i < kDraws; ++i) {
        int index = -1;
        const Consumable* c = ConsumableController::GetRandomConsumableWithWeights(list, index);
        ASSERT_NE(c, nullptr);
        // The returned pointer and the index must name the same entry, since the counting below
        // relies on the index alone.
        ASSERT_EQ(c, list[static_cast<std::size_t>(index)]);
        ++picks[index];
    }
    // Each light item is expected in 0.1 / 1.3, about 7.7 percent, or 1000 of the 13000 draws; the
    // tolerance allows 195 either way.
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(picks[i] / double(kDraws), 0.1 / 1.3, 0.015) << i;
    // The heavy item is expected in about 30.8 percent, or 4000 draws, give or take 260.
    EXPECT_NEAR(picks[9] / double(kDraws), 0.4 / 1.3, 0.02);
    // Starts at 0 so that the -1 below proves the call wrote it for the empty list.
    int index = 0;
    EXPECT_EQ(ConsumableController::GetRandomConsumableWithWeights({}, index), nullptr);
    EXPECT_EQ(index, -1);
}

TEST_F(ConsumablesTest, UseLogIsTheStringArrayOfGuidsInOrder) {
    Start();
    C("w-rifle").Use();
    C("u-rate").Use();
    C("u-rate").Use();
    // Base64 of the bytes 3 (string array), 7, 6, 6 (the entries' lengths), then the entries.
    EXPECT_EQ(StoredLog(), "AwcGBg==|w-rifleu-rateu-rate");
}

TEST_F(ConsumablesTest, RestartRestoresWeaponsUpgradesAndPassivesWithoutLoggingAgain) {
    Start();
    Vortanix::GunController* gun = Gun(Vortanix::Rifle);
    // Read before any upgrade, as the base for the factors below. The car built after the restart
    // starts from the same values.
    const float rate = gun->fireRate, damage = gun->bulletParameters.damage;
    int announced = 0;
    C("w-rifle").Use();
    C("u-rate").Use();
    C("u-damage").Use();
    C("p-luck").Use();
    const std::string log = StoredLog();

    Restart();
    // Connected after the replay has run, so the counter sees only the single use made further
    // down.
    controller->OnConsumableUsed.Connect([&](const Consumable&) { ++announced; });
    // The restart destroyed the first car and its gun, so the old pointer must not be used again.
    gun = Gun(Vortanix::Rifle);
    EXPECT_TRUE(player->RCarController()->IsGunActive(Vortanix::Rifle));
    EXPECT_TRUE(gun->Owner().ActiveInHierarchy());
    EXPECT_FLOAT_EQ(gun->fireRate, rate * 1.5f) << "both upgrades reached the new car's gun";
    EXPECT_FLOAT_EQ(gun->bulletParameters.damage, damage * 1.5f);
    EXPECT_FLOAT_EQ(player->luck, 0.6f);
    EXPECT_EQ(StoredLog(), log) << "the replay writes nothing";
    EXPECT_EQ(C("u-rate").UseCount(), 1);
    // The list follows the catalog's order, not the order of use: u-rate was taken before u-damage
    // but comes after it here.
    EXPECT_EQ(Guids(controller->GetActiveConsumables()),
              (std::vector<std::string>{"w-rifle", "p-luck", "u-damage", "u-rate"}));
    C("u-rate").Use();
    EXPECT_EQ(announced, 1);
    // The new use multiplies what the replay restored: 1.5 * 1.5 = 2.25, so a fire rate of 2 goes
    // to 3 and then to 4.5.
    EXPECT_FLOAT_EQ(gun->fireRate, rate * 2.25f);
    // Four entries from before the restart plus the one just made.
    EXPECT_EQ(Helpers::ArrayStore::GetStringArray(Store(), "consumables").size(), 5u) << "saving is back on";
}

TEST_F(ConsumablesTest, UnknownGuidInTheLogIsSkippedWithAWarning) {
    // Written before Start(), because the replay reads the log during the frames that Start()
    // steps.
    Helpers::ArrayStore::SetStringArray(Store(), "consumables",
                                        std::vector<std::string>{"w-rifle", "gone", "u-damage"});
    Start();
    EXPECT_TRUE(tw.HasWarning("Consumable with guid gone not found. Invalid save data."));
    EXPECT_TRUE(player->RCarController()->IsGunActive(Vortanix::Rifle));
    EXPECT_EQ(C("u-damage").UseCount(), 1) << "entries after the unknown one still apply";
    EXPECT_EQ(Helpers::ArrayStore::GetStringArray(Store(), "consumables").size(), 3u) << "the log is kept whole";
}

TEST_F(ConsumablesTest, LogThatDoesNotDecodeIsKeptAsideAndTheCarStartsBare) {
    Store().SetString("consumables", "not|a log");
    // The first backup name is already taken, so the bad text has to go under the next one, ending
    // in .2, without overwriting the older backup.
    Store().SetString("consumables.unreadable", "an older one");
    Start();
    EXPECT_TRUE(tw.HasError("Corrupt preference file for consumables"));
    EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error, "kept as \"consumables.unreadable.2\""));
    EXPECT_EQ(Store().GetString("consumables.unreadable.2"), "not|a log");
    EXPECT_EQ(Store().GetString("consumables.unreadable"), "an older one");
    EXPECT_TRUE(player->RCarController()->activeGuns.empty());
    EXPECT_EQ(ConsumableController::NumberOfUsedConsumables(), 0);
    // The first use after the failure starts a new log that holds this entry alone.
    C("w-saw").Use();
    EXPECT_EQ(Helpers::ArrayStore::GetStringArray(Store(), "consumables"), std::vector<std::string>{"w-saw"});
}

// The same steps on a folder of deliberately broken files.
class ConsumableFaultsTest : public ConsumablesTest {
protected:
    ConsumableFaultsTest() : ConsumablesTest(std::string(VX_FIXTURES) + "/economy_faults") {}
};

TEST_F(ConsumableFaultsTest, BadFilesAreErrorsNamingFileAndFieldAndTheRestLoads) {
    Start();
    // One bad file must not stop the rest of its folder, and f-good is listed once although a
    // second file claims the same guid.
    EXPECT_EQ(Guids(controller->AllConsumables()), (std::vector<std::string>{"f-good", "f-icon", "f-luck"}));
    const std::string folder = "resources/Consumables/";
    for (const char* fault :
         {"Weapons/b_missing_guid.json: /guid: missing", "Weapons/c_same_guid.json: /guid: 'f-good' is already",
          "Weapons/d_zero_weight.json: /weight: must be above 0",
          "Weapons/e_unknown_weapon.json: /weaponType: unknown value 9",
          "Weapons/f_missing_icon.json: /upgradeIcon: no file 'icons/nowhere.png'",
          "PassiveUpgrades/a_unknown_kind.json: /upgradeType: unknown value 7",
          "PassiveUpgrades/b_negative_weight.json: /weight: must be above 0",
          "WeaponUpgrades/a_unknown_upgrade.json: /weaponUpgradeType: unknown value 12"})
        EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Error, folder + fault)) << fault;
    controller->CheckGuidDuplicate();
    EXPECT_TRUE(tw.HasError("Duplicate guid found: f-good"));
}

}  // namespace
}  // namespace economy_test
