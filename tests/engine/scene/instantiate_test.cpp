/*
 * Checks the two ways to copy objects at run time: Instantiate, which builds a tree from a
 * template file, and Clone, which copies a live tree. The tests change one copy before making the
 * next, then compare values and pointers, so a copy that shares state with an earlier one or
 * refers into it is noticed. Template references that cannot be used must answer null and log an
 * error, and the world must still accept a good one afterwards.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/scene/instantiate.h"
#include "tests/engine/scene/scene_test_types.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace scenetest;

namespace {

class InstantiateTest : public ::testing::Test {
protected:
    // Members are constructed in this order and destroyed in reverse, so the assets are there
    // before the world and outlive it.
    FixtureAssets assets;
    vxtest::TestWorld tw;
    const TemplateRef enemy{"templates/enemy.json"};
};

TEST_F(InstantiateTest, CopyReferencesPointIntoTheCopyNotAnEarlierOne) {
    SceneObject* first = Instantiate(tw.world, enemy, Vec3(0), Quat(1, 0, 0, 0));
    ASSERT_NE(first, nullptr);
    first->GetComponent<Health>()->hp = 1;  // a live change must not leak into later copies
    SceneObject& holder = tw.Create("Holder");
    // A quarter turn about y swings the forward axis onto +x, which the Forward().x check below
    // expects.
    const Quat yaw = math::FromEuler({0, 90, 0});
    SceneObject* second = Instantiate(tw.world, enemy, Vec3(5, 0, 0), yaw, &holder.GetTransform());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(tw.ErrorCount(), 0);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->GetComponent<Health>()->hp, 30);
    auto* f = second->GetComponent<Follower>();
    EXPECT_EQ(f->targetHealth.Get(), second->GetComponent<Health>());
    ASSERT_TRUE(f->target);
    EXPECT_EQ(f->target->GetTransform().Parent(), &second->GetTransform());
    // The first copy's hp is 1 by now, so a reference still aimed at that copy would have given 1
    // here.
    EXPECT_EQ(f->seenHp, 30);
    EXPECT_EQ(first->GetComponent<Follower>()->target->GetTransform().Parent(), &first->GetTransform());
    // Placement: world position and rotation given, under the parent, children carried along.
    EXPECT_EQ(second->GetTransform().Parent(), &holder.GetTransform());
    EXPECT_NEAR(glm::distance(second->GetTransform().Position(), Vec3(5, 0, 0)), 0.f, 1e-5);
    // The head sits 1.5 above its root. Turning about y leaves that offset alone, so (5, 0, 0)
    // becomes (5, 1.5, 0).
    EXPECT_NEAR(glm::distance(f->target->GetTransform().Position(), Vec3(5, 1.5f, 0)), 0.f, 1e-5);
    EXPECT_NEAR(second->GetTransform().Forward().x, 1.f, 1e-5);
    EXPECT_EQ(&second->GetScene(), &holder.GetScene());
    EXPECT_EQ(second->Layer(), 11);
}

TEST_F(InstantiateTest, CopyAtTheTemplatesOwnPlaceUnderAParent) {
    SceneObject& holder = tw.Create("Holder");
    holder.GetTransform().SetPosition({0, 10, 0});
    // This overload takes no position: the template's own local position, zero, is kept under the
    // parent, so the holder's height of 10 becomes the copy's.
    SceneObject* copy = Instantiate(tw.world, enemy, &holder.GetTransform());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetTransform().LocalPosition(), Vec3(0));
    EXPECT_EQ(copy->GetTransform().Position(), Vec3(0, 10, 0));
}

TEST_F(InstantiateTest, MissingBrokenOrEmptyTemplateAnswersNullWithAnErrorLine) {
    struct Case {
        std::string path;
        std::string line;
    };
    for (const Case& c : std::vector<Case>{{"templates/none.json", "templates/none.json: /: file not found"},
                                           {"templates/broken.json", "templates/broken.json: /components: syntax error"},
                                           {"", "Instantiate: the template reference is empty"}}) {
        // Cleared for each case, so a line logged by an earlier one cannot satisfy the check.
        tw.log->Clear();
        EXPECT_EQ(Instantiate(tw.world, TemplateRef{c.path}, Vec3(0), Quat(1, 0, 0, 0)), nullptr) << c.path;
        EXPECT_TRUE(tw.log->HasContaining(LogLevel::Error, c.line)) << c.line;
    }
    EXPECT_NE(Instantiate(tw.world, enemy, Vec3(0), Quat(1, 0, 0, 0)), nullptr);
}

TEST_F(InstantiateTest, CloneCopiesTheLiveTreeAndItsFieldValues) {
    SceneObject* original = Instantiate(tw.world, enemy, Vec3(0), Quat(1, 0, 0, 0));
    ASSERT_NE(original, nullptr);
    // Both changes differ from the template (hp 30, marker enabled), so a clone built from the
    // file instead of the live tree would fail below.
    original->GetComponent<Health>()->hp = 3;
    original->GetTransform().Child(0)->Owner().GetComponent<Marker>()->SetEnabled(false);
    SceneObject* clone = Clone(tw.world, *original, Vec3(2, 0, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->Name(), "Enemy");
    EXPECT_EQ(clone->GetComponent<Health>()->hp, 3);
    EXPECT_EQ(clone->GetComponent<Health>()->createdWithHp, 3);  // fields set before OnCreated
    ASSERT_EQ(clone->GetTransform().ChildCount(), 1u);
    SceneObject& head = clone->GetTransform().Child(0)->Owner();
    EXPECT_NE(&head, &original->GetTransform().Child(0)->Owner());
    EXPECT_EQ(head.GetComponent<Marker>()->value, 5);
    EXPECT_FALSE(head.GetComponent<Marker>()->Enabled());
    EXPECT_EQ(clone->GetTransform().Position(), Vec3(2, 0, 0));
}

// Content trees are cut at load, but code can build a tree of any depth; copying it must not recurse.
TEST_F(InstantiateTest, CloneCopiesACodeBuiltTreeOfAnyDepth) {
    constexpr int kDepth = 20000;
    SceneObject* original = nullptr;
    SceneObject* last = nullptr;
    for (int i = 0; i < kDepth; ++i) {
        last = &tw.Create("link", last);
        // Each link is one unit above its parent. The clone's root is placed at 0, so its deepest
        // link ends at y = 19,999.
        last->GetTransform().SetLocalPosition({0, 1, 0});
        last->AddComponent<Marker>()->value = i;
        if (!original) original = last;
    }
    SceneObject* clone = Clone(tw.world, *original, Vec3(0), Quat(1, 0, 0, 0));
    ASSERT_NE(clone, nullptr);
    const Transform* t = &clone->GetTransform();
    int depth = 0;
    // Stops at the first object without exactly one child; 20,000 links in a row give 19,999
    // steps, and a chain cut short gives fewer.
    for (; t->ChildCount() == 1; t = t->Child(0)) ++depth;
    EXPECT_EQ(depth, kDepth - 1);
    EXPECT_EQ(t->Owner().GetComponent<Marker>()->value, kDepth - 1);
    EXPECT_NEAR(t->Position().y, kDepth - 1, 1e-2f);
    // Shows that the walk ended in the clone's own tree and not in the source.
    EXPECT_NE(&t->Owner(), last);
}

}  // namespace
