#pragma once
// Small worlds for the guns, bullets and turrets: a gun at the origin facing +z, bullets and hit
// effects made in code through the pool's factory, and targets tagged "Enemy" with health and a
// kinematic body, like people on foot.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/pool/object_pool.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/scene/instantiate.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/base/iai_agent.h"
#include "game/enemies/base/iknockbackable.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/weapon_controller.h"
#include "game/weapons/guns/bullet_controller.h"
#include "game/weapons/guns/gun_controller.h"
#include "game/weapons/guns/turret_controller.h"
#include "tests/support/test_world.h"

namespace weapons_test {

using engine::Quat;
using engine::SceneObject;
using engine::TemplateRef;
using engine::Vec3;
using GunModule::BulletController;
using Vortanix::GunController;
using Vortanix::HealthController;
using Vortanix::TurretController;

/// Records the knock-backs it is given.
class KnockbackRecorder : public engine::Component, public Vortanix::IKnockbackable {
public:
    std::vector<Vec3> directions;
    void KnockBack(Vec3 direction) override { directions.push_back(direction); }
};

/// A brain that stands still, so an Enemy can carry a priority without a walker behind it.
class StillBrain : public engine::Component, public Vortanix::IAIAgent {
public:
    void SetTarget(Vec3) override {}
    void ClearTarget() override {}
    void OnTargetDeath() override {}
    void Destroy() override {}
    void MoveDummy(bool) override {}
};

class WeaponsTest : public ::testing::Test {
protected:
    /// One physics step per frame.
    static constexpr double kStep = 0.02;

    const TemplateRef kBullet{"test/bullet"};
    const TemplateRef kHitEffect{"test/hit"};
    const TemplateRef kCrate{"test/crate"};  ///< a template without a BulletController
    const TemplateRef kUnit{"test/unit"};    ///< a pooled target

    struct Gun {
        SceneObject* object = nullptr;
        WeaponController* weapon = nullptr;
        GunController* gun = nullptr;
        TurretController* turret = nullptr;
    };

    void SetUp() override {
        Pool().SetFactory([this](engine::World& w, const TemplateRef& t, Vec3 p, Quat r,
                                 engine::Transform* parent) -> SceneObject* { return Make(w, t, p, r, parent); });
    }

    engine::pool::ObjectPool& Pool() { return tw.world.Service<engine::pool::ObjectPool>(); }
    void Step(int steps = 1) { tw.Step(steps, kStep); }
    void StepSeconds(double seconds) { tw.StepSeconds(seconds, kStep); }

    /// A gun at `position` facing +z; `configure` runs before its hooks do.
    Gun MakeGun(Vec3 position, const std::function<void(GunController&)>& configure = {}, bool withTurret = true,
                bool withWeapon = true) {
        Gun g;
        engine::World::CreationBatch batch(tw.world);
        g.object = &tw.Create("gun");
        g.object->GetTransform().SetPosition(position);
        if (withWeapon) g.weapon = g.object->AddComponent<WeaponController>();
        g.gun = g.object->AddComponent<GunController>();
        g.gun->aimTags = {"Enemy"};
        g.gun->bulletTemplate = kBullet;
        g.gun->multiBulletFireDelay = 0;
        if (withTurret) g.turret = g.object->AddComponent<TurretController>();
        if (configure) configure(*g.gun);
        spawned.push_back(g.gun->OnBulletSpawned.Connect([this](BulletController& b) { bullets.emplace_back(&b); }));
        return g;
    }

    /// A target with health on a kinematic body and a unit box collider; with a priority it is an
    /// Enemy too.
    HealthController* MakeTarget(const std::string& name, Vec3 position, float health = 30, int priority = -1,
                                 const std::string& tag = "Enemy") {
        engine::World::CreationBatch batch(tw.world);
        SceneObject& o = tw.Create(name);
        BuildTarget(o, position, health, priority, tag);
        return o.GetComponent<HealthController>();
    }

    void BuildTarget(SceneObject& o, Vec3 position, float health, int priority, const std::string& tag) {
        o.SetTag(tag);
        o.GetTransform().SetPosition(position);
        auto* body = o.AddComponent<engine::physics::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        o.AddComponent<engine::physics::BoxCollider>();
        o.AddComponent<HealthController>()->health = health;
        if (priority >= 0) {
            o.AddComponent<StillBrain>();
            o.AddComponent<Vortanix::Enemy>()->priority = priority;
        }
    }

    /// A bullet's parts: kinematic body, small trigger sphere, mesh and controller.
    BulletController* BuildBullet(SceneObject& o) {
        engine::World::CreationBatch batch(tw.world);
        o.AddComponent<engine::physics::Rigidbody>()->isKinematic = true;
        auto* sphere = o.AddComponent<engine::physics::SphereCollider>();
        sphere->radius = 0.1f;
        sphere->isTrigger = true;
        o.AddComponent<engine::render::MeshRenderer>()->mesh = "capsule";
        auto* bullet = o.AddComponent<BulletController>();
        bullet->hitParticle = kHitEffect;
        if (bulletSetup) bulletSetup(*bullet);
        return bullet;
    }

    /// Bullets spawned by the guns made here, in order (gone ones read empty).
    std::vector<engine::Ref<BulletController>> bullets;
    std::vector<engine::Connection> spawned;
    std::function<void(BulletController&)> bulletSetup;
    int bulletsMade = 0;
    vxtest::TestWorld tw;

private:
    SceneObject* Make(engine::World& w, const TemplateRef& t, Vec3 p, Quat r, engine::Transform* parent) {
        engine::World::CreationBatch batch(w);
        SceneObject& o = w.CreateObject(t.path, parent);
        o.GetTransform().SetPositionAndRotation(p, r);
        if (t == kBullet) {
            ++bulletsMade;
            BuildBullet(o);
        } else if (t == kHitEffect) {
            auto* fx = o.AddComponent<engine::render::ParticleSystem>();
            fx->playOnAwake = false;
            fx->looping = false;
        } else if (t == kUnit) {
            BuildTarget(o, p, 30, -1, "Enemy");
        } else if (t == kCrate) {
            o.AddComponent<engine::physics::BoxCollider>();
        } else {
            w.DestroyNow(o);
            return engine::Instantiate(w, t, p, r, parent);  // shipped content
        }
        return &o;
    }
};

}  // namespace weapons_test
