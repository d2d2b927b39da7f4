/*
 * Checks overlap, raycast and closest-point queries, and the triangles that colliders export,
 * against small scenes whose answers can be worked out by hand. Each test gets a new scene from
 * the fixture, places colliders in it and queries straight away, without running a physics step.
 * Layers and trigger flags are varied to see which colliders a query lets through.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "tests/engine/physics/physics_test_scene.h"

using namespace engine;
using namespace engine::physics;

namespace {

// Keeps the order of the query's result, so comparing with a list checks order as well as content.
std::vector<std::string> Names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (Collider* c : cs) out.push_back(c->Owner().Name());
    return out;
}

class QueriesTest : public ::testing::Test {
protected:
    vxtest::PhysicsScene s;

    // Returns the object it was given, so it can wrap a Box call in one expression.
    SceneObject& OnLayer(SceneObject& o, int layer) {
        o.SetLayer(layer);
        return o;
    }
};

TEST_F(QueriesTest, OverlapSphereUsesExactShapesAndHonoursMaskAndTriggers) {
    auto add = [&](const std::string& name, int layer, auto make) {
        SceneObject& o = s.tw.Create(name);
        // The layer is set before make adds the collider, so the collider starts out on its final
        // layer.
        o.SetLayer(layer);
        make(o);
    };
    add("near", 1, [](SceneObject& o) {
        o.GetTransform().SetPosition({0.5f, 0, 0});
        o.AddComponent<SphereCollider>()->radius = 0.2f;
    });
    add("masked", 2, [](SceneObject& o) {
        o.GetTransform().SetPosition({0, 0.5f, 0});
        o.AddComponent<SphereCollider>()->radius = 0.2f;
    });
    add("longBox", 1, [](SceneObject& o) {  // centre far outside, one end reaching in
        o.GetTransform().SetPosition({5.5f, 0, 0});
        // Half of 10 is 5, so the box runs from x = 0.5 to 10.5 and its near end lies inside the
        // unit sphere.
        o.AddComponent<BoxCollider>()->size = {10, 0.2f, 0.2f};
    });
    add("corner", 1, [](SceneObject& o) {  // inside the sphere's bounding box, not the sphere
        // The centre is about 1.344 from the origin, while the radii add up to 1.3, so it misses
        // by about 0.04. A test of bounding boxes alone would wrongly report it.
        o.GetTransform().SetPosition({0.95f, 0.95f, 0});
        o.AddComponent<SphereCollider>()->radius = 0.3f;
    });
    add("trigger", 0, [](SceneObject& o) {
        o.GetTransform().SetPosition({0, -0.5f, 0});
        auto* c = o.AddComponent<SphereCollider>();
        c->radius = 0.2f;
        c->isTrigger = true;
    });
    // Bits 0 and 1 admit layers 0 and 1, which leaves out "masked" on layer 2.
    const std::uint32_t mask = (1u << 0) | (1u << 1);
    using L = std::vector<std::string>;
    // The expected names follow creation order. The second call passes false to drop triggers, and
    // the third relies on the default mask, which lets layer 2 in.
    EXPECT_EQ(Names(Physics::OverlapSphere(s.tw.world, {0, 0, 0}, 1, mask)), (L{"near", "longBox", "trigger"}));
    EXPECT_EQ(Names(Physics::OverlapSphere(s.tw.world, {0, 0, 0}, 1, mask, false)), (L{"near", "longBox"}));
    EXPECT_EQ(Names(Physics::OverlapSphere(s.tw.world, {0, 0, 0}, 1)), (L{"near", "masked", "longBox", "trigger"}));
}

TEST_F(QueriesTest, OverlapSphereFindsTheRightChildOfABody) {
    SceneObject& car = s.tw.Create("car");
    car.AddComponent<Rigidbody>()->useGravity = false;
    OnLayer(s.Box("front", {0, 0, 2}, {1, 1, 1}, false, &car), 1);
    OnLayer(s.Box("back", {0, 0, -2}, {1, 1, 1}, false, &car), 2);
    using L = std::vector<std::string>;
    // The query spans z from 1.5 to 2.5 and the back box ends at -1.5, so only the front child may
    // be reported although both belong to one body.
    EXPECT_EQ(Names(Physics::OverlapSphere(s.tw.world, {0, 0, 2}, 0.5f)), (L{"front"}));
    // Radius 3 reaches both children, so the layer of each child, not the body's, has to decide.
    EXPECT_EQ(Names(Physics::OverlapSphere(s.tw.world, {0, 0, 0}, 3, 1u << 2)), (L{"back"}));
}

TEST_F(QueriesTest, RaycastReturnsTheNearestHitInTheMask) {
    OnLayer(s.Box("near", {0, 0, 5}, {1, 1, 1}), 1);
    s.Box("far", {0, 0, 10}, {1, 1, 1});
    RaycastHit hit;
    // The direction has length 2 on purpose: the distance must still come out in world units, 5 -
    // 0.5 = 4.5 to the near face, and not be halved.
    ASSERT_TRUE(Physics::Raycast(s.tw.world, {0, 0, 0}, {0, 0, 2}, 100, Physics::AllLayers, hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "near");
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    // With only layer 0 in the mask the ray passes through "near" and stops at the front face of
    // "far", 10 - 0.5 = 9.5.
    ASSERT_TRUE(Physics::Raycast(s.tw.world, {0, 0, 0}, {0, 0, 1}, 100, 1u << 0, hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "far");
    EXPECT_NEAR(hit.point.z, 9.5f, 1e-3f);
    // The maximum distance of 4 ends short of the face at 4.5.
    EXPECT_FALSE(Physics::Raycast(s.tw.world, {0, 0, 0}, {0, 0, 1}, 4, Physics::AllLayers, hit));
    EXPECT_FALSE(Physics::Raycast(s.tw.world, {0, 0, 0}, {1, 0, 0}, 100, Physics::AllLayers, hit));
}

TEST_F(QueriesTest, ClosestPointLiesOnTheSurfaceOrIsThePointItselfInside) {
    SceneObject& box = s.Box("box", {0, 0, 0}, {2, 2, 2});
    SceneObject& ball = s.Sphere("ball", {10, 0, 0}, 1);
    SceneObject& pill = s.tw.Create("pill");
    pill.GetTransform().SetPosition({20, 0, 0});
    auto* cap = pill.AddComponent<CapsuleCollider>();
    cap->radius = 0.5f;
    // The height includes the round caps: the top is expected at y = 1, not 1.5, and the side at
    // 0.5 from the axis.
    cap->height = 2;
    SceneObject& hull = s.tw.Create("hull");
    hull.GetTransform().SetPosition({30, 0, 0});
    hull.GetTransform().SetEulerAngles({0, 45, 0});
    auto* mesh = hull.AddComponent<MeshCollider>();
    mesh->preset = MeshCollider::Preset::Box;
    mesh->size = {2, 2, 2};
    struct Case {
        SceneObject* object;
        Vec3 query, expected;
    };
    // The hull's half width is 1, so after a 45 degree turn its corner lies the square root of 2,
    // about 1.414, from its centre.
    const float d = std::sqrt(2.f);
    const Case cases[] = {
        {&box, {5, 0, 0}, {1, 0, 0}},       {&box, {0.2f, 0.3f, 0}, {0.2f, 0.3f, 0}}, {&box, {3, 3, 0}, {1, 1, 0}},
        {&ball, {10, 3, 0}, {10, 1, 0}},    {&pill, {20, 5, 0}, {20, 1, 0}},           {&pill, {23, 0, 0}, {20.5f, 0, 0}},
        {&hull, {30 + 5, 0, 0}, {30 + d, 0, 0}},  // a corner of the turned box points along +x
        {&hull, {30.1f, 0, 0}, {30.1f, 0, 0}},
    };
    for (const Case& c : cases) {
        Vec3 p = c.object->GetComponent<Collider>()->ClosestPoint(c.query);
        EXPECT_NEAR(glm::distance(p, c.expected), 0, 2e-3f) << c.object->Name() << " " << p.x << "," << p.y << "," << p.z;
    }
}

TEST_F(QueriesTest, ShapesGiveOutwardWorldTrianglesAndTriggersAreNotSolid) {
    SceneObject& box = s.Box("box", {1, 2, 3}, {2, 2, 2});
    SceneObject& ball = s.Sphere("ball", {-4, 0, 0}, 1);
    SceneObject& pill = s.tw.Create("pill");
    auto* cap = pill.AddComponent<CapsuleCollider>();
    cap->direction = 2;
    SceneObject& drum = s.tw.Create("drum");
    drum.GetTransform().SetPosition({0, 0, 8});
    auto* mesh = drum.AddComponent<MeshCollider>();
    mesh->preset = MeshCollider::Preset::Cylinder;
    for (SceneObject* o : {&box, &ball, &pill, &drum}) {
        // Declared inside the loop so each shape starts with empty lists, since the call appends.
        std::vector<Vec3> v;
        std::vector<int> idx;
        const Collider* c = o->GetComponent<Collider>();
        EXPECT_TRUE(c->IsSolidShape());
        c->AppendWorldTriangles(v, idx);
        // Twelve triangles is the count for a box, two on each of six faces, and serves as the
        // minimum for the rounder shapes.
        ASSERT_GE(idx.size(), 12u * 3) << o->Name();
        Vec3 centre = c->WorldCenter();
        for (std::size_t t = 0; t < idx.size(); t += 3) {
            Vec3 a = v[idx[t]], b = v[idx[t + 1]], cc = v[idx[t + 2]];
            // The cross product gives the normal from the winding, and the other vector runs from
            // the shape's centre to the triangle's centroid. A positive dot product means the
            // triangle faces outward; a degenerate one gives zero and fails too.
            EXPECT_GT(glm::dot(glm::cross(b - a, cc - a), (a + b + cc) / 3.f - centre), 0) << o->Name() << " " << t;
        }
    }
    std::vector<Vec3> v;
    std::vector<int> idx;
    box.GetComponent<Collider>()->AppendWorldTriangles(v, idx);
    // Every vertex must be a corner: (2, 3, 4) less the centre is (1, 1, 1), which leaves zero
    // after subtracting the half size.
    for (Vec3 p : v) EXPECT_NEAR(glm::length(glm::abs(p - Vec3(1, 2, 3)) - Vec3(1)), 0, 1e-5f);

    // Both changes below are made on existing colliders and must show at once, with no step in
    // between.
    box.GetComponent<Collider>()->isTrigger = true;
    EXPECT_FALSE(box.GetComponent<Collider>()->IsSolidShape());
    ball.GetComponent<Collider>()->SetEnabled(false);
    EXPECT_FALSE(ball.GetComponent<Collider>()->IsSolidShape());
}

}  // namespace
