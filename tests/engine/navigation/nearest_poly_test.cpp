#include <DetourNavMeshQuery.h>
#include <gtest/gtest.h>

#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nearest_poly.h"
#include "tests/engine/navigation/test_box.h"
#include "tests/support/test_world.h"

using engine::navigation::NavMesh;
using engine::navigation::NavMeshSettings;

// The narrow-first search must give exactly the wide search's polygon and point, for points on the
// mesh, above and below it, beside a crate, on a raised platform, inside a hole and far off the edge.
TEST(NearestPolyTest, NarrowFirstFindsWhatTheWideBoxFinds) {
    vxtest::TestWorld tw;
    navtest::AddFloor(tw.world, {20, 1, 20});
    navtest::AddBox(tw.world, "Crate", {3, 1.5f, -2}, {4, 3, 4});             // a hole in the floor's mesh
    navtest::AddBox(tw.world, "Platform", {-5, 0.15f, 4}, {5, 0.3f, 5});     // a step up, walkable on top
    auto& mesh = tw.world.Service<NavMesh>();
    mesh.SetSettings(NavMeshSettings{});
    ASSERT_TRUE(mesh.Build());
    const dtNavMeshQuery& query = *mesh.Query();
    const dtQueryFilter* filter = &mesh.Filter();
    int compared = 0, narrowEnough = 0;
    for (const float half : {5.f, 20.f})
        for (const float narrow : {0.5f, 1.f, 4.f})
            for (float y : {-1.5f, 0.f, 0.35f, 2.5f})
                for (float x = -16; x <= 16; x += 0.7f)
                    for (float z = -16; z <= 16; z += 0.9f) {
                        const float centre[3] = {x, y, z};
                        const float extents[3] = {half, y > 2 ? half : 2.f, half};
                        dtPolyRef wideRef = 0, narrowRef = 0;
                        float wide[3] = {0, 0, 0}, near[3] = {0, 0, 0};
                        query.findNearestPoly(centre, extents, filter, &wideRef, wide);
                        engine::navigation::detail::FindNearestPoly(query, centre, extents, filter, &narrowRef, near,
                                                                    narrow);
                        ASSERT_EQ(narrowRef, wideRef) << x << ", " << y << ", " << z << " narrow " << narrow;
                        if (!wideRef) continue;
                        ASSERT_FLOAT_EQ(near[0], wide[0]);
                        ASSERT_FLOAT_EQ(near[1], wide[1]);
                        ASSERT_FLOAT_EQ(near[2], wide[2]);
                        ++compared;
                        const float dx = wide[0] - x, dy = wide[1] - y, dz = wide[2] - z;
                        narrowEnough += dx * dx + dy * dy + dz * dz < narrow * narrow ? 1 : 0;
                    }
    // Both paths of the search were taken many times.
    EXPECT_GT(narrowEnough, 1000);
    EXPECT_GT(compared - narrowEnough, 1000);
}
