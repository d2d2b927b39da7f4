/*
 * Builds a ready world for enemy tests and gives back plain pointers into it, so a test can set
 * fields and read results directly. Constructing an Arena names the layers and makes the floor,
 * car and target area; Spawn then places an object and passes it to BuildPerson, which adds and
 * links the parts. Time moves only when the test steps `tw`, so values set right after Spawn count
 * from the first frame. The spies are separate: a test registers one as a spawner and reads its
 * counts. Layer names are shared by the whole process, so keep one Arena alive at a time.
 */
#pragma once
// A small arena for the enemy tests: a static 40 x 40 floor (ground and navigation mesh), the player's
// car with a target area, and people built in code with the parts a person template has (body,
// agent, brain, health, and a two-limb ragdoll). Layers "Outsider" and "CarGhost" are named as in the
// project, and "Default" stays layer 0, so a person on it exercises the layer-0 case.
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/core/layers.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/joint.h"
#include "engine/physics/rigidbody.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/base/icollectable_spawner.h"
#include "game/enemies/base/iwave_spawner.h"
#include "game/enemies/health/health_controller.h"
#include "game/enemies/people/human_ai.h"
#include "game/enemies/people/ragdoll_killer.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/target_area_controller.h"
#include "tests/support/test_world.h"

namespace enemytest {

constexpr int kOutsider = 8;
constexpr int kCarGhost = 9;

// Plain pointers that own nothing: they are good only while the object lives in its world. After a
// removal, check a Ref before using them.
struct Person {
    engine::SceneObject* root = nullptr;
    Vortanix::Enemy* enemy = nullptr;
    Vortanix::HumanAI* ai = nullptr;
    Vortanix::HealthController* health = nullptr;
    engine::navigation::NavAgent* agent = nullptr;
    engine::physics::Rigidbody* body = nullptr;
    engine::physics::CapsuleCollider* self = nullptr;
    // Runs in step with limbBodies: index 0 is the torso and index 1 the leg in both.
    std::vector<engine::physics::BoxCollider*> limbs;
    std::vector<engine::physics::Rigidbody*> limbBodies;
    Helpers::RagdollKiller* ragdoll = nullptr;
    engine::animation::Animator* animator = nullptr;  // no controller: its enabled state is what counts
    engine::Vec3 Position() const { return root->GetTransform().Position(); }
};

/// Fills `o` with a person's parts; call inside a creation batch.
inline Person BuildPerson(engine::World& world, engine::SceneObject& o, const std::string& tag = "Enemy") {
    Person p;
    p.root = &o;
    o.SetTag(tag);
    p.body = o.AddComponent<engine::physics::Rigidbody>();
    // While alive the body is moved by the agent, not by forces; a knock-back makes it dynamic.
    p.body->isKinematic = true;
    p.body->mass = 2;
    p.body->constraints = engine::physics::FreezeRotation;
    p.self = o.AddComponent<engine::physics::CapsuleCollider>();
    p.self->radius = 0.3f;
    p.self->height = 1.8f;
    // Half the height of 1.8, so the capsule's bottom sits at the object's origin and a person
    // placed at y = 0 stands on the floor.
    p.self->center = {0, 0.9f, 0};
    p.agent = o.AddComponent<engine::navigation::NavAgent>();
    p.agent->radius = 0.3f;
    p.animator = o.AddComponent<engine::animation::Animator>();
    p.health = o.AddComponent<Vortanix::HealthController>();
    p.health->health = 10;
    p.ai = o.AddComponent<Vortanix::HumanAI>();
    p.ai->strikeDistance = 1.5f;
    p.ai->movementSpeed = 3;
    p.ai->selfCollider.Reset(p.self);
    p.enemy = o.AddComponent<Vortanix::Enemy>();
    p.enemy->enemyType = Vortanix::EnemyType::Human;
    // Kept short so tests end soon: with the 1 s sink, a dead person is gone after about 1.5 s.
    p.enemy->destroyAfterDeathTime = 0.5f;
    auto& rig = world.CreateObject("Rig", &o.GetTransform());
    p.ragdoll = rig.AddComponent<Helpers::RagdollKiller>();
    // Adds to `p` by reference and also lists the collider with the brain, which switches it on at
    // death. The order of the calls decides the limb indices.
    auto limb = [&](const char* name, engine::Vec3 at, engine::Vec3 size) {
        auto& l = world.CreateObject(name, &rig.GetTransform());
        l.SetTag(tag);
        l.GetTransform().SetLocalPosition(at);
        auto* b = l.AddComponent<engine::physics::Rigidbody>();
        b->mass = 5;
        auto* c = l.AddComponent<engine::physics::BoxCollider>();
        c->size = size;
        p.limbs.push_back(c);
        p.limbBodies.push_back(b);
        p.ai->ragdollColliders.emplace_back(c);
        return b;
    };
    auto* torso = limb("Torso", {0, 1.2f, 0}, {0.5f, 0.7f, 0.3f});
    auto* leg = limb("Leg", {0, 0.45f, 0}, {0.25f, 0.8f, 0.25f});
    auto* joint = leg->Owner().AddComponent<engine::physics::Joint>();
    joint->connectedBody.Reset(torso);
    // In the leg's own space: 0.45 + 0.4 = 0.85, which is also the torso's underside (1.2 - 0.35),
    // so the limbs are joined where they meet.
    joint->anchor = {0, 0.4f, 0};
    return p;
}

class CollectableSpy : public Vortanix::ICollectableSpawner {
public:
    int money = 0, moneyCalls = 0, health = 0, magnets = 0;
    // Amount and number of calls are kept apart: two drops of 5 give money 10 and moneyCalls 2.
    void SpawnMoney(engine::Vec3, int n, float) override {
        money += n;
        ++moneyCalls;
    }
    void SpawnHealth(engine::Vec3, float) override { ++health; }
    void SpawnMagnet(engine::Vec3) override { ++magnets; }
};

// Register keeps using the spy until told otherwise, so a test registers nullptr before the spy
// goes out of scope.
class WaveSpy : public Vortanix::IWaveSpawner {
public:
    int died = 0, removed = 0;
    void EnemyDied(Vortanix::Enemy&) override { ++died; }
    void RemoveEnemy(Vortanix::Enemy&) override { ++removed; }
};

/// Floor, player's car (parked at `carAt`) and the project's layer names.
class Arena {
public:
    explicit Arena(engine::Vec3 carAt = {0, 0, 0}) {
        // Clears names left by an earlier test before the two used here are set.
        engine::Layers::Reset();
        engine::Layers::SetName(kOutsider, "Outsider");
        engine::Layers::SetName(kCarGhost, "CarGhost");
        engine::World::CreationBatch batch(tw.world);
        auto& floor = tw.Create("Floor");
        floor.SetStatic(true);
        // The box is 1 thick, so its top lies at y = 0 and heights in the tests are heights above
        // the floor.
        floor.GetTransform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<engine::physics::BoxCollider>()->size = {40, 1, 40};
        car = &tw.Create("Car");
        car->GetTransform().SetPosition(carAt);
        carBody = car->AddComponent<engine::physics::Rigidbody>();
        carBody->mass = 1000;
        carBody->isKinematic = true;
        car->AddComponent<engine::physics::BoxCollider>()->size = {1.7f, 1, 3.2f};
        carHealth = car->AddComponent<Vortanix::HealthController>();
        auto& areaObject = tw.Create("TargetArea", car);
        area = areaObject.AddComponent<Vortanix::TargetAreaController>();
        // People take their slots from index 1; index 0 keeps its default values.
        area->targetAreas.resize(2);
        area->targetAreas[1].dimensions = {2, 3};
        area->targetAreas[1].slotCount = 8;
        area->targetAreas[1].gapPerOccupy = 0.2f;
        player = car->AddComponent<Vortanix::PlayerController>();
    }
    ~Arena() { engine::Layers::Reset(); }

    /// A person at `at` facing `forward`, made (with its parts) in one creation batch.
    Person Spawn(engine::Vec3 at, engine::Vec3 forward = {0, 0, 1}, const std::string& tag = "Enemy") {
        // The batch closes on return, after all parts are linked, so no component starts on a
        // half-built person.
        engine::World::CreationBatch batch(tw.world);
        auto& o = tw.Create("Person");
        o.GetTransform().SetPositionAndRotation(at, engine::math::LookRotation(forward));
        return BuildPerson(tw.world, o, tag);
    }

    vxtest::TestWorld tw;
    engine::SceneObject* car = nullptr;
    engine::physics::Rigidbody* carBody = nullptr;
    Vortanix::HealthController* carHealth = nullptr;
    Vortanix::TargetAreaController* area = nullptr;
    Vortanix::PlayerController* player = nullptr;
};

}  // namespace enemytest
