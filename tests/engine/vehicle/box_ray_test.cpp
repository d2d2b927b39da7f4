// The exact ray-box test the hostile cars' wheels use agrees with Bullet's own ray test on hits, misses
// and the face it reports, and leaves rays that start inside to the caller.
#include "engine/vehicle/box_ray.h"

#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cmath>

using engine::vehicle::BoxRay;
using engine::vehicle::BoxRayHit;
using engine::vehicle::CastRayOnBox;

namespace {

struct Case {
    const char* name;
    btVector3 from, to;
    BoxRay expected;
};

/// Bullet's ray test of one box object.
btCollisionWorld::ClosestRayResultCallback BulletRay(const btCollisionObject& o, const btVector3& from,
                                                     const btVector3& to) {
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                    btTransform(btQuaternion::getIdentity(), to), const_cast<btCollisionObject*>(&o),
                                    o.getCollisionShape(), o.getWorldTransform(), cb);
    return cb;
}

TEST(BoxRayTest, AgreesWithBulletsRayTestOnATurnedBox) {
    btBoxShape shape(btVector3(2, 0.5f, 3));
    btCollisionObject box;
    box.setCollisionShape(&shape);
    box.setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.4f), btVector3(1, -0.5f, 2)));
    const Case cases[] = {
        {"down onto the top", {1, 0.6f, 2}, {1, -0.1f, 2}, BoxRay::Hit},
        {"down, stopping short of the top", {1, 0.6f, 2}, {1, 0.1f, 2}, BoxRay::Miss},
        {"down beside the box", {6, 0.6f, 2}, {6, -0.1f, 2}, BoxRay::Miss},
        {"slanted onto the top near an edge", {2.2f, 0.6f, 3}, {2.6f, -0.2f, 3.2f}, BoxRay::Hit},
        {"sideways into a face", {-4, -0.5f, 2}, {0, -0.5f, 2}, BoxRay::Hit},
        {"pointing away", {1, 0.6f, 2}, {1, 1.2f, 2}, BoxRay::Miss},
        {"from inside", {1, -0.4f, 2}, {1, -2, 2}, BoxRay::StartsInside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BoxRayHit hit;
        const BoxRay got = CastRayOnBox(box.getWorldTransform(), shape.getHalfExtentsWithMargin(), c.from, c.to, hit);
        EXPECT_EQ(got, c.expected);
        if (c.expected == BoxRay::StartsInside) continue;
        auto bullet = BulletRay(box, c.from, c.to);
        EXPECT_EQ(bullet.hasHit(), got == BoxRay::Hit);
        if (got != BoxRay::Hit || !bullet.hasHit()) continue;
        const float length = (c.to - c.from).length();
        // Bullet's cast stops within about a centimetre of the face; the exact test is on it.
        EXPECT_NEAR(hit.fraction * length, bullet.m_closestHitFraction * length, 0.012f);
        EXPECT_GT(hit.normal.dot(bullet.m_hitNormalWorld.normalized()), 0.999f);
        const btVector3 local = box.getWorldTransform().invXform(c.from.lerp(c.to, hit.fraction));
        const btVector3 half = shape.getHalfExtentsWithMargin();
        const float onFace =
            std::max({std::abs(local.x()) - half.x(), std::abs(local.y()) - half.y(), std::abs(local.z()) - half.z()});
        EXPECT_NEAR(onFace, 0.f, 1e-4f) << "the hit point lies on the box's surface";
    }
}

}  // namespace
