/*
 * Builds a small world in code, so that the economy tests need no scene files. Constructing
 * EconomyTest switches the assets folder, then SetUp() gives the object pool a factory and creates
 * the input and the session managers. Pick-ups are spawned through the pool, which calls back into
 * MakePickUp(), where the template ref decides the component. A test adds the car or the spawner
 * it needs and then advances time with Step() or StepSeconds(), both at the fixed kStep.
 */
#pragma once
// Small worlds for the economy: the session managers, a player's car standing still at the origin with
// a pick-up volume and seven weapon slots (the Rifle a single-shot gun, the RocketLauncher a burst gun,
// the others bare slots), and coins, health packs and magnets made in code through the pool's factory.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/paths.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/input/touch_input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/pool/object_pool.h"
#include "engine/store/settings_store.h"
#include "game/core/action_manager.h"
#include "game/core/core_manager.h"
#include "game/economy/collectables/collectable_spawner.h"
#include "game/economy/collectables/collector.h"
#include "game/economy/collectables/life_collectable.h"
#include "game/economy/collectables/magnet_collectable.h"
#include "game/economy/collectables/money_collectable.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "game/weapons/guns/gun_controller.h"
#include "tests/support/test_world.h"

namespace economy_test {

using engine::SceneObject;
using engine::TemplateRef;
using engine::Vec3;

/// Points the assets folder at a fixture for the life of the test, and back afterwards.
class AssetsFolder {
public:
    // The old folder is saved in the initializer, before the body replaces it. An empty name
    // changes nothing, and the destructor then sets the same folder again.
    explicit AssetsFolder(const std::string& folder) : _previous(engine::Paths::AssetsFolder()) {
        if (!folder.empty()) engine::Paths::SetAssetsFolder(folder);
    }
    ~AssetsFolder() { engine::Paths::SetAssetsFolder(_previous); }

private:
    std::string _previous;
};

class EconomyTest : public ::testing::Test {
protected:
    static constexpr double kStep = 0.02;  ///< one physics step per frame

    // These refs are only keys: MakePickUp() compares against them to choose the component, and no
    // template file is read for them.
    const TemplateRef kCoin{"test/coin"};
    const TemplateRef kHealth{"test/health"};
    const TemplateRef kMagnet{"test/magnet"};

    explicit EconomyTest(const std::string& assets = std::string(VX_FIXTURES) + "/economy") : _assets(assets) {}

    void SetUp() override {
        // Set before anything is spawned. The lambda keeps a pointer to this fixture, which owns
        // the world and so the pool that calls it.
        Pool().SetFactory([this](engine::World& w, const TemplateRef& t, Vec3 p, engine::Quat r,
                                 engine::Transform* parent) { return MakePickUp(w, t, p, r, parent); });
        engine::World::CreationBatch batch(tw.world);
        tw.Create("input").AddComponent<engine::input::TouchInput>();
        actions = tw.Create("actions").AddComponent<Managers::ActionManager>();
        core = tw.Create("core").AddComponent<Managers::CoreManager>();
        core->autoStart = false;
    }

    engine::pool::ObjectPool& Pool() { return tw.world.Service<engine::pool::ObjectPool>(); }
    engine::SettingsStore& Store() { return tw.world.Service<engine::SettingsStore>(); }
    void Step(int frames = 1) { tw.Step(frames, kStep); }
    void StepSeconds(double seconds) { tw.StepSeconds(seconds, kStep); }

    /// The player's car at `position` with its pick-up volume (radius 2) and the seven weapon slots.
    Vortanix::PlayerController* MakeCar(Vec3 position = Vec3(0)) {
        // Callers such as ConsumablesTest::Start() already hold a batch of their own, so batches
        // are nested here.
        engine::World::CreationBatch batch(tw.world);
        SceneObject& car = tw.Create("car");
        car.GetTransform().SetPosition(position);
        auto* body = car.AddComponent<engine::physics::Rigidbody>();
        // A kinematic body without gravity stays where it was put, so distances to pick-ups change
        // only when the pick-ups move.
        body->isKinematic = true;
        body->useGravity = false;
        body->drag = 2;
        car.AddComponent<engine::physics::BoxCollider>();
        car.AddComponent<Vortanix::HealthController>();
        // The cast relies on the weapon types running from 0 to 6 in the order of the names in
        // AddWeapon().
        for (int type = 0; type < 7; ++type) AddWeapon(car, static_cast<Vortanix::WeaponType>(type));
        car.AddComponent<RCarController>();
        SceneObject& volume = tw.Create("collector", &car);
        auto* sphere = volume.AddComponent<engine::physics::SphereCollider>();
        // Pick-ups have a radius of 0.5, so one touches this volume once their centres are within
        // 2.5 of each other.
        sphere->radius = 2;
        sphere->isTrigger = true;
        volume.AddComponent<Vortanix::Collector>();
        return car.AddComponent<Vortanix::PlayerController>();
    }

    Vortanix::CollectableSpawner* MakeSpawner() {
        auto* spawner = tw.Create("spawner").AddComponent<Vortanix::CollectableSpawner>();
        // The three refs are those the pool's factory recognises, so each one yields a pick-up
        // with its component.
        spawner->moneyTemplate = kCoin;
        spawner->healthTemplate = kHealth;
        spawner->magnetTemplate = kMagnet;
        return spawner;
    }

    template <class T>
    T* Take(const TemplateRef& templ, Vec3 position) {
        // The result is null in two cases: the pool gave no object, or the object has no component
        // of type T.
        SceneObject* o = Pool().Spawn(templ, position, engine::Quat(1, 0, 0, 0));
        return o ? o->GetComponent<T>() : nullptr;
    }

    vxtest::TestWorld tw;
    Managers::ActionManager* actions = nullptr;
    Managers::CoreManager* core = nullptr;
    // Counts the objects the factory built, not the spawns: a spawn served without calling the
    // factory leaves it unchanged.
    int made = 0;

private:
    static void AddWeapon(SceneObject& car, Vortanix::WeaponType type) {
        static const char* names[] = {"Rifle",     "RocketLauncher", "SideSaw",    "WreckBall",
                                      "FireTrail", "Shield",         "MineSpawner"};
        SceneObject& slot = car.GetWorld().CreateObject(names[type], &car.GetTransform());
        slot.AddComponent<WeaponController>()->weaponType = type;
        // The other five types stay bare slots, with a WeaponController but no gun.
        if (type != Vortanix::Rifle && type != Vortanix::RocketLauncher) return;
        auto* gun = slot.AddComponent<Vortanix::GunController>();
        gun->aimTags = {"Enemy"};
        gun->bulletTemplate = TemplateRef{"test/bullet"};
        gun->fireRate = 2;
        // Single shot against burst is the difference the upgrade tests need: a fire rate upgrade
        // works on the Rifle and is refused by the RocketLauncher.
        gun->burstFire = type == Vortanix::RocketLauncher;
    }

    /// A pick-up: a trigger sphere tagged "Collectable" on the "Collectable" layer with its component.
    SceneObject* MakePickUp(engine::World& w, const TemplateRef& t, Vec3 p, engine::Quat r, engine::Transform* parent) {
        engine::World::CreationBatch batch(w);
        SceneObject& o = w.CreateObject(t.path, parent);
        o.GetTransform().SetPositionAndRotation(p, r);
        o.SetTag("Collectable");
        // Must stay in step with the magnet's mask below, which is 1u << 14, or 16384; on another
        // layer pick-ups would fall outside that mask.
        o.SetLayer(14);
        auto* sphere = o.AddComponent<engine::physics::SphereCollider>();
        sphere->radius = 0.5f;
        sphere->isTrigger = true;
        ++made;
        // Stays null for a ref that is none of the three, which then yields a plain tagged trigger
        // sphere.
        Vortanix::Collectable* c = nullptr;
        if (t == kCoin) c = o.AddComponent<Vortanix::MoneyCollectable>();
        if (t == kHealth) c = o.AddComponent<Vortanix::LifeCollectable>();
        if (t == kMagnet) {
            auto* m = o.AddComponent<Vortanix::MagnetCollectable>();
            m->collectMoney = m->collectHealth = true;
            m->collectableLayer = 1u << 14;
            c = m;
        }
        // The movement settings belong to the common base, so they are set once for all three
        // kinds; a flow speed of 20 is 0.4 units per step of 0.02.
        if (c) {
            c->flowToPlayerSpeed = 20;
            c->burstMovement = Vec3(0, 2, 0);
        }
        return &o;
    }

    // Declared after the world, so the folder is switched once the world has been constructed and
    // restored before the world is destroyed.
    AssetsFolder _assets;
};

}  // namespace economy_test
