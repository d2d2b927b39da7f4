// The shipped hostile cars: each template whole, the three kinds telling apart at a glance, and the
// horde scene sending every kind in over the walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/core/layers.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/instantiate.h"
#include "engine/scene/scene_manager.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/base/out_of_play_remover.h"
#include "game/enemies/cars/car_ai.h"
#include "game/enemies/cars/car_collider_damager.h"
#include "game/enemies/cars/car_damage_smoke.h"
#include "game/enemies/cars/car_disassamble_controller.h"
#include "game/enemies/cars/car_report.h"
#include "game/enemies/health/damage_material_controller.h"
#include "game/enemies/health/health_bar.h"
#include "game/vehicle/persistant_data.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/weapons/area/explosion.h"
#include "game/weapons/guns/gun_controller.h"
#include "game/weapons/guns/turret_controller.h"
#include "tests/support/test_world.h"

namespace {

constexpr int kHordeScene = 3;

struct Kind {
    const char* path;
    const char* name;
    bool gun;
    bool suicide;
};

class CarTemplateTest : public ::testing::TestWithParam<Kind> {};

TEST_P(CarTemplateTest, IsWholeAndBuiltOnTheKit) {
    const Kind& kind = GetParam();
    vxtest::TestWorld tw;
    engine::SceneObject* car = engine::Instantiate(tw.world, engine::TemplateRef{kind.path}, {0, 0, 0}, {1, 0, 0, 0});
    ASSERT_NE(car, nullptr);
    tw.Step();
    EXPECT_EQ(tw.ErrorCount(), 0);
    EXPECT_EQ(car->Name(), kind.name);
    EXPECT_EQ(car->Tag(), "Enemy");
    auto* ai = car->GetComponent<Vortanix::CarAI>();
    ASSERT_NE(ai, nullptr);
    EXPECT_FALSE(ai->IsBroken());
    EXPECT_EQ(car->GetComponent<Vortanix::Enemy>()->enemyType, Vortanix::EnemyType::Car);
    EXPECT_NE(car->GetComponent<engine::vehicle::VehicleController>(), nullptr);
    EXPECT_FALSE(car->GetComponent<engine::navigation::NavAgent>()->updatePosition) << "the agent only plans";
    EXPECT_NE(car->GetComponent<RCarController>(), nullptr);
    EXPECT_NE(car->GetComponent<Vortanix::OutOfPlayRemover>(), nullptr);
    EXPECT_NE(car->GetComponent<Vortanix::DamageMaterialController>(), nullptr);
    EXPECT_NE(car->GetComponentInChildren<Vortanix::HealthBar>(true), nullptr);
    auto* damager = car->GetComponent<Vortanix::CarColliderDamager>();
    ASSERT_NE(damager, nullptr);
    EXPECT_EQ(damager->tagsToDamage, std::vector<std::string>{"Player"});
    auto* parts = car->GetComponent<Vortanix::CarDisassambleController>();
    ASSERT_NE(parts, nullptr);
    EXPECT_GE(parts->modelGroups.size(), 2u);
    for (const auto& group : parts->modelGroups) {
        EXPECT_FALSE(group.models.empty());
        for (const auto& m : group.models) EXPECT_TRUE(m) << "a part group names a missing part";
    }
    EXPECT_TRUE(parts->destroyAfterDisassemble) << "shed parts leave play after a while";
    auto* smoke = car->GetComponent<Vortanix::CarDamageSmoke>();
    ASSERT_NE(smoke, nullptr);
    EXPECT_TRUE(smoke->smoke);
    auto* gun = car->GetComponentInChildren<Vortanix::GunController>(true);
    EXPECT_EQ(gun != nullptr, kind.gun);
    if (gun) {
        EXPECT_EQ(gun->aimTags, std::vector<std::string>{"Player"});
        EXPECT_EQ(gun->GetComponent<Vortanix::TurretController>()->rangeLayer, "PlayerSeeker");
    }
    EXPECT_EQ(ai->suicideBomb, kind.suicide);
    if (kind.suicide) {
        engine::SceneObject* blast = engine::Instantiate(tw.world, ai->suicideExplosion, {0, 0, 30}, {1, 0, 0, 0});
        ASSERT_NE(blast, nullptr);
        EXPECT_NE(blast->GetComponent<Explosion>(), nullptr);
    }
    // The health factor of the wave data scales a template health of 1.
    EXPECT_FLOAT_EQ(car->GetComponent<Vortanix::HealthController>()->InitialHealth(), 1);
}

// A car held against an obstacle at full throttle (a crate, a wall, another car in a scrum) gets the
// obstacle's push high on its body and its own drive at the ground. Its weight must hold the nose down
// against that, or the front wheels leave the floor and the car can no longer steer away.
TEST_P(CarTemplateTest, KeepsItsFrontWheelsDownPushingIntoACrateAtFullThrottle) {
    const Kind& kind = GetParam();
    vxtest::TestWorld tw;
    auto addBox = [&](const char* name, engine::Vec3 at, engine::Vec3 size) {
        engine::SceneObject& o = tw.Create(name);
        o.SetStatic(true);
        o.GetTransform().SetPosition(at);
        o.AddComponent<engine::physics::BoxCollider>()->size = size;
    };
    addBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
    addBox("Crate", {0, 1.5f, 4}, {4, 3, 2});
    engine::SceneObject* car = engine::Instantiate(tw.world, engine::TemplateRef{kind.path}, {0, 0.05f, 0}, {1, 0, 0, 0});
    ASSERT_NE(car, nullptr);
    car->GetComponent<Vortanix::CarAI>()->SetEnabled(false);  // the kit alone, throttle held down
    auto* kit = car->GetComponent<engine::vehicle::VehicleController>();
    for (int i = 0; i < 180; ++i) {
        kit->CurrentAcceleration = 1;
        tw.Step();
    }
    EXPECT_GT(car->GetTransform().Position().z, 0.5f) << "it drove up to the crate";
    EXPECT_LT(car->GetTransform().Forward().y, std::sin(glm::radians(4.f))) << "the nose stays down";
    for (const auto& w : kit->Wheels()) EXPECT_TRUE(w.grounded) << "every wheel on the floor";
}

INSTANTIATE_TEST_SUITE_P(Cars, CarTemplateTest,
                         ::testing::Values(Kind{"templates/cars/rammer.json", "Rammer", false, false},
                                           Kind{"templates/cars/gunner.json", "Gunner", true, false},
                                           Kind{"templates/cars/bomber.json", "Bomber", false, true}),
                         [](const ::testing::TestParamInfo<Kind>& info) { return std::string(info.param.name); });

/// Names the trigger volumes that enter this object's colliders.
struct TriggerEnters : engine::Component {
    std::vector<std::string> names;
    void OnTriggerEnter(engine::physics::Collider& other) override { names.push_back(other.Owner().Name()); }
};

// The rammer's bumper volume hurts only what is tagged Player: it meets the player's car and its parts
// (on the Player and Default layers) and the restore volumes of the arena (Trigger), but a person in a
// crowd standing in it is not tested against it at all.
TEST(RammerBumperTest, HurtsThePlayersCarAndPartsAndMeetsRestoreVolumesButNotPeople) {
    vxtest::TestWorld tw;
    engine::SceneObject& floor = tw.Create("Floor");
    floor.SetStatic(true);
    floor.SetLayer(engine::Layers::NameToLayer("Ground"));
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<engine::physics::BoxCollider>()->size = {40, 1, 40};
    engine::SceneObject* car =
        engine::Instantiate(tw.world, engine::TemplateRef{"templates/cars/rammer.json"}, {0, 0.05f, 0}, {1, 0, 0, 0});
    ASSERT_NE(car, nullptr);
    car->GetComponent<Vortanix::CarAI>()->SetEnabled(false);
    tw.Step(30);  // settled on its springs
    engine::Transform* ram = car->GetTransform().Find("Ram");
    ASSERT_NE(ram, nullptr);
    const engine::Vec3 at = ram->Position();
    // What stands in the volume: each a kinematic body (or a static volume) with a small shape.
    auto standIn = [&](const char* name, const char* layer, const char* tag, engine::Vec3 offset, bool trigger) {
        engine::SceneObject& o = tw.Create(name);
        o.SetLayer(engine::Layers::NameToLayer(layer));
        o.SetTag(tag);
        o.GetTransform().SetPosition(at + offset);
        if (!trigger) o.AddComponent<engine::physics::Rigidbody>()->isKinematic = true;
        auto* box = o.AddComponent<engine::physics::BoxCollider>();
        box->size = {0.3f, 0.3f, 0.3f};
        box->isTrigger = trigger;
        return o.AddComponent<TriggerEnters>();
    };
    struct Case {
        const char* name;
        const char* layer;
        const char* tag;
        bool trigger;
        bool meets;   // hears the bumper volume enter
        bool health;  // carries a health the volume hurts
    };
    const Case cases[] = {
        {"PlayerCar", "Player", "Player", false, true, true},
        {"PlayerPart", "Default", "Player", false, true, true},
        {"Restore", "Trigger", "Untagged", true, true, false},
        {"Person", "Enemy", "Enemy", false, false, true},
    };
    std::vector<TriggerEnters*> heard;
    std::vector<Vortanix::HealthController*> healths;
    float x = -0.9f;
    for (const Case& c : cases) {
        heard.push_back(standIn(c.name, c.layer, c.tag, {x, 0, 0}, c.trigger));
        healths.push_back(c.health ? heard.back()->Owner().AddComponent<Vortanix::HealthController>() : nullptr);
        x += 0.6f;
    }
    tw.Step(3);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(std::count(heard[i]->names.begin(), heard[i]->names.end(), "Ram"), cases[i].meets ? 1 : 0);
        if (healths[i]) { EXPECT_EQ(healths[i]->health < 100, std::string(cases[i].tag) == "Player"); }
    }
}

TEST(CarKindsTest, TheThreeKindsDifferInColourAndSize) {
    vxtest::TestWorld tw;
    std::set<std::string> materials;
    std::set<float> lengths;
    for (const char* path :
         {"templates/cars/rammer.json", "templates/cars/gunner.json", "templates/cars/bomber.json"}) {
        engine::SceneObject* car = engine::Instantiate(tw.world, engine::TemplateRef{path}, {0, 0, 0}, {1, 0, 0, 0});
        ASSERT_NE(car, nullptr);
        auto* chassis = car->GetTransform().Find("Model/Chassis");
        ASSERT_NE(chassis, nullptr) << path;
        auto* mesh = chassis->Owner().GetComponent<engine::render::MeshRenderer>();
        materials.insert(mesh->material);
        lengths.insert(mesh->size.z);
    }
    EXPECT_EQ(materials.size(), 3u);
    EXPECT_EQ(lengths.size(), 3u);
}

TEST(CarHordeSceneTest, EveryKindDrivesInOverTheWalls) {
    vxtest::TestWorld tw;
    Vortanix::PersistantData().Save();  // a returning player: a first run's missing save file is not looked at here
    tw.world.Service<engine::SceneManager>().LoadSceneNow(kHordeScene);
    std::set<std::string> kinds;
    int insideUnderAI = 0;
    for (int second = 0; second < 16; ++second) {
        tw.StepSeconds(1);
        for (auto* ai : tw.world.FindAll<Vortanix::CarAI>()) {
            kinds.insert(ai->Owner().Name());
            const engine::Vec3 p = ai->Owner().GetTransform().Position();
            if (!ai->movingDummy && std::abs(p.x) < 24 && std::abs(p.z) < 28) ++insideUnderAI;
        }
    }
    EXPECT_EQ(tw.ErrorCount(), 0);
    EXPECT_EQ(kinds, (std::set<std::string>{"Bomber", "Gunner", "Rammer"}));
    EXPECT_GE(Vortanix::CarReport::Of(tw.world).Spawned(), 3);
    EXPECT_GT(insideUnderAI, 0) << "cars came in and took over at the restore volumes";
}

}  // namespace
