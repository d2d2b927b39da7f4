// The shipped wave layout: every unit walks or drives in straight toward the arena centre, so a car
// whose ray runs through a people grid drives into the backs of its wave's people walking in (it
// climbed the crowd, missed the restore volume and stayed a dummy until it was removed).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "game/enemies/waves/custom_grid_2d.h"
#include "game/enemies/waves/spawn_point.h"
#include "game/enemies/waves/wave_data.h"
#include "game/enemies/waves/wave_spawner.h"
#include "tests/support/test_world.h"

namespace {

using namespace Vortanix::WaveLogic;

constexpr float kPi = 3.14159265f;
/// Clearance kept between a car's ray and a people grid's edge. [Unit: degrees]
constexpr float kMarginDegrees = 2;

float Bearing(engine::Vec3 p) { return std::atan2(p.x, p.z) * 180 / kPi; }
float Wrap(float degrees) { return std::remainder(degrees, 360.f); }

/// The bearings a grid covers, seen from the arena centre: its centre and half width.
struct Span {
    float centre = 0, half = 0;
    bool Holds(float bearing) const { return std::abs(Wrap(bearing - centre)) < half + kMarginDegrees; }
};

Span SpanOf(const CustomGrid2D& grid) {
    const engine::Transform& t = grid.GetTransform();
    Span s{Bearing(t.Position()), 0};
    for (float x : {-0.5f, 0.5f})
        for (float z : {-0.5f, 0.5f}) {
            const engine::Vec3 corner = t.TransformPoint(engine::Vec3(x * grid.bounds.x, 0, z * grid.bounds.y));
            s.half = std::max(s.half, std::abs(Wrap(Bearing(corner) - s.centre)));
        }
    return s;
}

TEST(ShippedWaves, EveryCarDrivesInOnARayNoPeopleGridCovers) {
    vxtest::TestWorld tw;
    engine::SceneObject* waves =
        engine::Instantiate(tw.world, engine::TemplateRef{"templates/levels/arena_waves.json"}, {0, 0, 0}, {1, 0, 0, 0});
    ASSERT_NE(waves, nullptr);
    auto* spawner = waves->GetComponentInChildren<WaveSpawner>();
    ASSERT_NE(spawner, nullptr);

    std::vector<Span> people;
    for (const auto& point : spawner->spawnPoints)
        if (point && point->SpawnArea(Vortanix::EnemyType::Human)) people.push_back(SpanOf(*point->SpawnArea(Vortanix::EnemyType::Human)));
    ASSERT_FALSE(people.empty());

    int cars = 0;
    for (int level = 1; level <= 3; ++level) {
        const std::string file = "data/waves/level_" + std::to_string(level) + ".json";
        auto data = tw.world.Service<engine::AssetDatabase>().Load<WaveData>(file);
        ASSERT_TRUE(data) << file;
        for (const Wave& wave : data->waves)
            for (const MiniWave& mini : wave.miniWave)
                for (const MicroWave& micro : mini.microWaves) {
                    if (!micro.IsCar()) continue;
                    ASSERT_LT(micro.spawnPointIndex, static_cast<int>(spawner->spawnPoints.size())) << file;
                    SpawnPoint* point = spawner->spawnPoints[static_cast<std::size_t>(micro.spawnPointIndex)].Get();
                    ASSERT_TRUE(point && point->SpawnArea(Vortanix::EnemyType::Car)) << file;
                    const CustomGrid2D& grid = *point->SpawnArea(Vortanix::EnemyType::Car);
                    for (int k = 0; k < micro.count; ++k, ++cars) {
                        const float bearing = Bearing(grid.CalculateWorldPosition(k));
                        for (const Span& s : people)
                            EXPECT_FALSE(s.Holds(bearing)) << file << ": a car of spawn point " << micro.spawnPointIndex
                                                           << " at bearing " << bearing << " drives through the people "
                                                           << "grid at " << s.centre << " +- " << s.half;
                    }
                }
    }
    EXPECT_GT(cars, 0);
}

}  // namespace
