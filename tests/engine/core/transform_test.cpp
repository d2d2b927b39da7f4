/*
 * Checks transform and angle conventions with values that can be worked out by hand. Unturned,
 * forward is +z and right is +x, and a positive yaw turns forward toward right. A child's world
 * position comes from its parent's scale, rotation and position, and reparenting can keep it.
 */
#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, PositiveYawTurnsForwardTowardRight) {
    vxtest::TestWorld tw;
    Transform& t = tw.Create("a").GetTransform();
    t.SetEulerAngles({0, 90, 0});
    ExpectNear(t.Forward(), {1, 0, 0});
    ExpectNear(t.Right(), {0, 0, -1});
    ExpectNear(t.EulerAngles(), {0, 90, 0}, 1e-3f);
}

TEST(TransformTest, ChildFollowsParentAndPointsMapBothWays) {
    vxtest::TestWorld tw;
    auto& parent = tw.Create("parent");
    auto& child = tw.Create("child", &parent);
    parent.GetTransform().SetPosition({10, 0, 0});
    parent.GetTransform().SetEulerAngles({0, 90, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    child.GetTransform().SetLocalPosition({0, 0, 1});
    // The local (0, 0, 1) is scaled to (0, 0, 2), yawed to (2, 0, 0), then moved by 10 along x.
    ExpectNear(child.GetTransform().Position(), {12, 0, 0});
    ExpectNear(parent.GetTransform().InverseTransformPoint({12, 0, 0}), {0, 0, 1});
    // Directions ignore the parent's scale: with it applied, the length would be 2.
    ExpectNear(parent.GetTransform().TransformDirection({0, 0, 1}), {1, 0, 0});

    child.GetTransform().SetParent(nullptr, true);  // keeps its world placement
    ExpectNear(child.GetTransform().Position(), {12, 0, 0});
    ExpectNear(child.GetTransform().LossyScale(), {2, 2, 2});
}

TEST(TransformTest, LookAtAndHierarchyQueries) {
    vxtest::TestWorld tw;
    auto& root = tw.Create("root");
    auto& a = tw.Create("a", &root);
    auto& b = tw.Create("b", &a);
    // The path starts below the object searched from, so root itself is not named.
    EXPECT_EQ(root.GetTransform().Find("a/b"), &b.GetTransform());
    EXPECT_TRUE(b.GetTransform().IsChildOf(root.GetTransform()));
    root.GetTransform().SetParent(&b.GetTransform());  // would be a cycle: refused
    EXPECT_EQ(root.GetTransform().Parent(), nullptr);

    Transform& t = tw.Create("looker").GetTransform();
    t.SetPosition({0, 0, 0});
    t.LookAt({0, 0, -5});
    ExpectNear(t.Forward(), {0, 0, -1});
}

TEST(MathTest, EulerRoundTripsAndSignedAngles) {
    Vec3 e{30, 45, 10};
    ExpectNear(math::ToEuler(math::FromEuler(e)), e, 1e-2f);
    // Measured about +y with the same sign as yaw: from z to x is positive.
    EXPECT_NEAR(math::SignedAngle({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 90.f, 1e-3f);
    EXPECT_NEAR(math::SignedAngle({0, 0, 1}, {-1, 0, 0}, {0, 1, 0}), -90.f, 1e-3f);
}

}  // namespace
