/*
 * Sets up the scene the car tests run in and hands back plain pointers into it. Constructing an
 * Arena points the assets folder at the fixture, names the layers, then creates the floor and the
 * player's car. Spawn adds hostile cars by way of BuildCar, and Wall adds an obstacle and rebuilds
 * the navigation mesh. Objects are created inside creation batches, so their fields are set before
 * their hooks run. Layers and the assets folder are static state shared with other tests, which
 * the Arena destructor puts back.
 */
#pragma once
// A small arena for the hostile-car tests: a static 80 x 80 floor (ground and navigation mesh), the
// player's car (a kinematic box with health and a target area), and hostile cars built in code with the
// parts a car template has (body, collider, vehicle kit, planning agent, rig, health, Enemy, CarAI).
// Layers are named as in the project, with "CarGhost" passing through units. The assets folder is the
// cars fixture (tests/fixtures/cars), which holds the blast template.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/paths.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/pool/object_pool.h"
#include "engine/vehicle/vehicle_controller.h"
#include "game/enemies/base/enemy.h"
#include "game/enemies/base/icollectable_spawner.h"
#include "game/enemies/base/iwave_spawner.h"
#include "game/enemies/cars/car_ai.h"
#include "game/enemies/health/health_controller.h"
#include "game/vehicle/player_controller.h"
#include "game/vehicle/rcar_controller.h"
#include "game/vehicle/target_area_controller.h"
#include "tests/support/test_world.h"

namespace cartest {

// The Arena constructor binds these indices to names, and objects are placed on layers by the same
// constants, so change a number here and nowhere else.
constexpr int kOutsider = 8;
constexpr int kCarGhost = 9;
constexpr int kEnemyLayer = 11;
constexpr int kPlayerLayer = 12;

// Borrowed pointers into the test world, null until BuildCar fills them. They dangle once the car
// is destroyed, and Position() reads through root, so a test that outlives the car needs an
// engine::Ref instead.
struct Car {
    engine::SceneObject* root = nullptr;
    engine::physics::Rigidbody* body = nullptr;
    engine::vehicle::VehicleController* kit = nullptr;
    engine::navigation::NavAgent* agent = nullptr;
    RCarController* rig = nullptr;
    Vortanix::HealthController* health = nullptr;
    Vortanix::Enemy* enemy = nullptr;
    Vortanix::CarAI* ai = nullptr;
    engine::Vec3 Position() const { return root->GetTransform().Position(); }
};

/// The parts a car template has, laid out like the player's car; call inside a creation batch.
inline Car BuildCar(engine::SceneObject& o) {
    Car c;
    c.root = &o;
    o.SetTag("Enemy");
    o.SetLayer(kEnemyLayer);
    c.body = o.AddComponent<engine::physics::Rigidbody>();
    c.body->mass = 1000;
    c.body->drag = 0.3f;
    c.body->angularDrag = 0.2f;
    auto* box = o.AddComponent<engine::physics::BoxCollider>();
    box->center = {0, 0.8f, 0};
    // With its centre at 0.8 and a height of 0.7 the box spans 0.45 to 1.15 above the root, so the
    // body clears the floor and the wheels have to carry it.
    box->size = {1.7f, 0.7f, 3.2f};
    c.kit = o.AddComponent<engine::vehicle::VehicleController>();
    // Indices 0 and 1 are the front pair, which steers; 2 and 3 are the rear pair, which drives
    // and takes the hand brake. Even indices sit at negative x. So i = 2 gives (-0.86, 0.54,
    // -0.92) with drive and handBrake set.
    for (int i = 0; i < 4; ++i) {
        engine::vehicle::Wheel w;
        const bool front = i < 2;
        w.localPosition = {i % 2 == 0 ? -0.86f : 0.86f, front ? 0.62f : 0.54f, front ? 0.92f : -0.92f};
        w.steer = front;
        w.drive = !front;
        w.handBrake = !front;
        c.kit->wheels.push_back(w);
    }
    c.kit->wheelRadius = 0.36f;
    c.kit->suspensionRestLength = 0.3f;
    c.kit->suspensionStiffness = 40;
    c.kit->frictionSlip = 5;
    c.kit->centerOfMass = {0, -0.3f, -0.3f};
    c.kit->maxSteerAngle = 40;
    c.kit->steerSpeed = 10;
    c.kit->engineForce = 12000;
    c.kit->maxSpeed = 14;
    c.kit->brakeForce = 16000;
    c.kit->rollingResistance = 1200;
    c.agent = o.AddComponent<engine::navigation::NavAgent>();
    c.agent->radius = 1;
    // The same 14 as the kit's maxSpeed, so the planning agent and the car share one top speed;
    // change them together.
    c.agent->speed = 14;
    c.agent->acceleration = 100;
    c.agent->obstacleAvoidance = false;
    c.rig = o.AddComponent<RCarController>();
    c.health = o.AddComponent<Vortanix::HealthController>();
    c.health->health = 100;
    c.enemy = o.AddComponent<Vortanix::Enemy>();
    c.enemy->enemyType = Vortanix::EnemyType::Car;
    c.enemy->destroyAfterDeathTime = 0.5f;
    c.ai = o.AddComponent<Vortanix::CarAI>();
    c.ai->breakAngleThreshold = 35;
    c.ai->breakMinSpeedThreshold = 12;
    return c;
}

// Counts calls and ignores their arguments; money, health and magnets all add to the one counter.
// It does not register itself, so a test has to do that.
class CollectableSpy : public Vortanix::ICollectableSpawner {
public:
    int drops = 0;
    void SpawnMoney(engine::Vec3, int, float) override { ++drops; }
    void SpawnHealth(engine::Vec3, float) override { ++drops; }
    void SpawnMagnet(engine::Vec3) override { ++drops; }
};

class WaveSpy : public Vortanix::IWaveSpawner {
public:
    int died = 0, removed = 0;
    void EnemyDied(Vortanix::Enemy&) override { ++died; }
    void RemoveEnemy(Vortanix::Enemy&) override { ++removed; }
};

/// Floor, the player's car parked at `carAt` (kinematic, tagged "Player"), and the project's layers.
class Arena {
public:
    // Members are initialised in declaration order, so tw is built first, then the old assets
    // folder is read, and the body replaces it after that.
    explicit Arena(engine::Vec3 carAt = {0, 0, 0}) : _previousAssets(engine::Paths::AssetsFolder()) {
        engine::Paths::SetAssetsFolder(std::string(VX_FIXTURES) + "/cars");
        engine::Layers::Reset();
        engine::Layers::SetName(kOutsider, "Outsider");
        engine::Layers::SetName(kCarGhost, "CarGhost");
        engine::Layers::SetName(kEnemyLayer, "Enemy");
        engine::Layers::SetName(kPlayerLayer, "Player");
        // Switches off just the two pairs of ghost against units. The floor stays on its default
        // layer, so a ghosted car's contact with it is not changed here.
        engine::Layers::SetCollide(kCarGhost, kEnemyLayer, false);
        engine::Layers::SetCollide(kCarGhost, kPlayerLayer, false);
        engine::World::CreationBatch batch(tw.world);
        floor = &tw.Create("Floor");
        floor->SetStatic(true);
        floor->GetTransform().SetPosition({0, -0.5f, 0});
        // One unit thick and centred at y = -0.5, which puts the walking surface at y = 0. It
        // reaches from -40 to 40 on x and z.
        floor->AddComponent<engine::physics::BoxCollider>()->size = {80, 1, 80};
        player = &tw.Create("PlayerCar");
        player->SetTag("Player");
        player->SetLayer(kPlayerLayer);
        player->GetTransform().SetPosition(carAt);
        playerBody = player->AddComponent<engine::physics::Rigidbody>();
        playerBody->mass = 1000;
        // Kinematic, so a ramming car cannot push the player away from `carAt`.
        playerBody->isKinematic = true;
        auto* box = player->AddComponent<engine::physics::BoxCollider>();
        box->center = {0, 0.8f, 0};
        box->size = {1.7f, 1.2f, 3.2f};
        playerHealth = player->AddComponent<Vortanix::HealthController>();
        playerHealth->health = 100;
        auto& areaObject = tw.Create("TargetArea", player);
        area = areaObject.AddComponent<Vortanix::TargetAreaController>();
        // Two areas exist, but just the first gets dimensions and a slot count; the second keeps
        // its defaults.
        area->targetAreas.resize(2);
        area->targetAreas[0].dimensions = {4, 5};
        area->targetAreas[0].slotCount = 8;
        playerController = player->AddComponent<Vortanix::PlayerController>();
    }
    // Runs before tw is destroyed, so the world is torn down with the layer names already reset.
    ~Arena() {
        engine::Layers::Reset();
        engine::Paths::SetAssetsFolder(_previousAssets);
    }

    /// A hostile car at `at` facing `forward`; `configure` runs before its hooks do.
    Car Spawn(engine::Vec3 at, engine::Vec3 forward = {0, 0, 1}, const std::function<void(Car&)>& configure = {}) {
        engine::World::CreationBatch batch(tw.world);
        auto& o = tw.Create("HostileCar");
        // `forward` is normalised here and may have any length except zero, which has no direction
        // to normalise.
        o.GetTransform().SetPositionAndRotation(at, engine::math::LookRotation(glm::normalize(forward)));
        Car c = BuildCar(o);
        // The batch is still open, so whatever `configure` sets is in place when the hooks run.
        // The default is an empty function, which would throw if called, hence the test.
        if (configure) configure(c);
        return c;
    }

    /// A static box (tagged "Obstacle") of `size` standing on the floor at `at`.
    engine::SceneObject& Wall(engine::Vec3 at, engine::Vec3 size) {
        engine::World::CreationBatch batch(tw.world);
        auto& w = tw.Create("Wall");
        w.SetTag("Obstacle");
        w.SetStatic(true);
        // `at` is the foot of the wall, so the centre goes up by half the height: a size.y of 2 at
        // y = 0 is centred at 1 and spans 0 to 2.
        w.GetTransform().SetPosition(at + engine::Vec3(0, size.y / 2, 0));
        w.AddComponent<engine::physics::BoxCollider>()->size = size;
        // Comes after position and size are final, as the mesh is built from the shapes it finds.
        tw.world.Service<engine::navigation::NavMesh>().Rebuild();
        return w;
    }

    engine::pool::ObjectPool& Pool() { return tw.world.Service<engine::pool::ObjectPool>(); }

    // Holds the objects that the pointers below refer to.
    vxtest::TestWorld tw;
    engine::SceneObject* floor = nullptr;
    engine::SceneObject* player = nullptr;
    engine::physics::Rigidbody* playerBody = nullptr;
    Vortanix::HealthController* playerHealth = nullptr;
    Vortanix::TargetAreaController* area = nullptr;
    Vortanix::PlayerController* playerController = nullptr;

private:
    std::string _previousAssets;
};

}  // namespace cartest
