// The shipped consumables and pick-ups: every file loads cleanly, each weapon and passive kind is there,
// texts say their number, icons exist, every upgrade is taken by the shipped car's weapon, and the
// pick-up templates are whole.
#include <gtest/gtest.h>

#include "game/vehicle/rcar_controller.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/assets/asset_database.h"
#include "engine/core/paths.h"
#include "engine/scene/instantiate.h"
#include "game/economy/consumables/consumable_controller.h"
#include "tests/game/economy/economy_fixture.h"

namespace economy_test {
namespace {

using Vortanix::Consumables::Consumable;
using Vortanix::Consumables::ConsumableCatalog;

bool HasDigit(const std::string& text) {
    // The cast matters for descriptions with bytes above 127, such as UTF-8 text: where char is
    // signed they are negative, and std::isdigit is undefined for negative values other than EOF.
    for (char c : text)
        if (std::isdigit(static_cast<unsigned char>(c))) return true;
    return false;
}

/// Width and height from a PNG's header; zeros when the file is not a PNG.
std::pair<int, int> PngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // 24 bytes reach just past the height field: the signature takes 0 to 7, the first chunk's
    // length and type 8 to 15, the width 16 to 19 and the height 20 to 23.
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    // A missing file and one shorter than 24 bytes both leave the stream failed, so they give
    // zeros just like a file with the wrong signature.
    if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // PNG stores its integers with the highest byte first, so the bytes are shifted together by
    // hand: 00 00 00 60 in hex gives 96 on a machine of either byte order.
    auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
    return {be(16), be(20)};
}

class ShippedEconomyTest : public EconomyTest {
protected:
    ShippedEconomyTest() : EconomyTest("") {}  // the shipped assets folder
};

TEST_F(ShippedEconomyTest, ConsumablesLoadCleanlyWithEveryKindTextAndIcon) {
    ConsumableCatalog catalog = ConsumableCatalog::Load(tw.world.Service<engine::AssetDatabase>());
    EXPECT_EQ(tw.ErrorCount(), 0);
    std::set<int> weaponTypes, passiveTypes, upgradedWeapons;
    for (const auto& w : catalog.weapons) weaponTypes.insert(w->weaponType);
    for (const auto& p : catalog.passiveUpgrades) passiveTypes.insert(p->upgradeType);
    for (const auto& u : catalog.weaponUpgrades) upgradedWeapons.insert(u->weaponType);
    // Seven distinct types among exactly seven weapons means one file per kind, with no kind
    // doubled. For the passives only the kinds are counted, so several files may share one.
    EXPECT_EQ(weaponTypes.size(), 7u);
    EXPECT_EQ(catalog.weapons.size(), 7u);
    EXPECT_EQ(passiveTypes.size(), 4u);
    EXPECT_EQ(upgradedWeapons, (std::set<int>{Vortanix::Rifle, Vortanix::RocketLauncher, Vortanix::SideSaw,
                                               Vortanix::WreckBall, Vortanix::FireTrail, Vortanix::Shield,
                                               Vortanix::MineSpawner}));
    // The three lists hold different types, so they are gathered as base pointers. The catalog
    // still owns the objects and has to outlive this list.
    std::vector<const Consumable*> all;
    for (const auto& w : catalog.weapons) all.push_back(w.get());
    for (const auto& p : catalog.passiveUpgrades) all.push_back(p.get());
    for (const auto& u : catalog.weaponUpgrades) all.push_back(u.get());
    for (const Consumable* c : all) {
        EXPECT_FALSE(c->uiName.empty()) << c->guid;
        EXPECT_TRUE(HasDigit(c->description)) << c->guid << ": " << c->description;
        EXPECT_FALSE(c->upgradeLabel.empty()) << c->guid;
        EXPECT_GT(c->upgradeColor.a, 0.f) << c->guid;
        const auto [w, h] = PngSize(engine::Paths::Asset(c->upgradeIcon));
        // This is the check that catches a missing or broken icon: PngSize then returns 0 by 0,
        // which would pass the square test below.
        EXPECT_GE(w, 96) << c->upgradeIcon;
        EXPECT_EQ(w, h) << c->upgradeIcon;
    }
}

TEST_F(ShippedEconomyTest, EveryUpgradeIsTakenByTheShippedCarsWeapon) {
    Vortanix::Consumables::ConsumableController* controller = nullptr;
    {
        engine::World::CreationBatch batch(tw.world);
        ASSERT_NE(engine::Instantiate(tw.world, TemplateRef{"templates/player_car.json"}), nullptr);
        // The controller joins the same batch as the car, and the block closes that batch before
        // the first step runs.
        controller = tw.Create("garage").AddComponent<Vortanix::Consumables::ConsumableController>();
    }
    Step(2);
    auto* rig = tw.world.FindAll<RCarController>().at(0);
    // An upgrade is refused while its weapon is inactive, so all seven are switched on first. A
    // weapon the car already wears is skipped instead of being activated twice.
    for (auto type : {Vortanix::Rifle, Vortanix::RocketLauncher, Vortanix::SideSaw, Vortanix::WreckBall,
                      Vortanix::FireTrail, Vortanix::Shield, Vortanix::MineSpawner})
        if (!controller->IsWeaponActive(type)) rig->ActivateWeapon(type, true);  // past the limit of worn weapons
    for (const auto* u : controller->RequestAvailableWeaponUpgrade()) EXPECT_TRUE(u->CanUse()) << u->guid;
    // The loop above sees only what the controller chose to offer. This one walks the whole
    // catalog, so an upgrade that was left out of the offer because its weapon refuses it fails
    // here by guid.
    for (const Consumable* c : controller->AllConsumables()) {
        if (c->Type() != Vortanix::Consumables::ConsumableType::WeaponUpgrade) continue;
        EXPECT_TRUE(c->CanUse()) << c->guid << " would be refused by a fresh weapon";
    }
}

TEST_F(ShippedEconomyTest, PickUpTemplatesAreTaggedCollectablesWithTheirKind) {
    struct Case {
        const char* path;
        // A plain function pointer is enough because the lambdas below capture nothing.
        bool (*isKind)(SceneObject&);
    };
    const Case cases[] = {
        {"templates/collectables/coin.json",
         [](SceneObject& o) { return o.GetComponent<Vortanix::MoneyCollectable>() != nullptr; }},
        {"templates/collectables/health_pack.json",
         [](SceneObject& o) { return o.GetComponent<Vortanix::LifeCollectable>() != nullptr; }},
        {"templates/collectables/magnet.json",
         [](SceneObject& o) {
             // The component alone is not enough for the magnet: it must also attract both money
             // and health and have its collect particle set.
             auto* m = o.GetComponent<Vortanix::MagnetCollectable>();
             return m && m->collectMoney && m->collectHealth && m->onCollectParticle;
         }},
    };
    for (const Case& c : cases) {
        SceneObject* o = engine::Instantiate(tw.world, TemplateRef{c.path});
        // This one is an ASSERT because the lines below dereference the object.
        ASSERT_NE(o, nullptr) << c.path;
        EXPECT_EQ(o->Tag(), "Collectable") << c.path;
        EXPECT_TRUE(c.isKind(*o)) << c.path;
        EXPECT_NE(o->GetComponent<engine::physics::SphereCollider>(), nullptr) << c.path;
    }
    EXPECT_EQ(tw.ErrorCount(), 0);
}

}  // namespace
}  // namespace economy_test
