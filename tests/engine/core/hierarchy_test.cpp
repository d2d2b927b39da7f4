/*
 * Builds object trees in a TestWorld and checks what passes down through them: world transforms,
 * activation, scene membership and destruction, along with searches by component and by path. One
 * test drives a very deep chain through these steps in sequence, each starting from the state the
 * last one left. Another compares cached world transforms with values composed afresh from the
 * locals after each change to an ancestor. Witness components report the hooks that run, through a
 * counter and a list owned by the test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/math.h"
#include "tests/support/test_world.h"

using namespace engine;

namespace {

/// Notes its object's name when its hooks run, in one shared list.
struct Witness : Component {
    // Not owned, and null means nothing is noted. The list has to outlive any object that may
    // still be destroyed with this pointer set.
    std::vector<std::string>* destroyed = nullptr;
    int disabled = 0;
    void OnDisabled() override { ++disabled; }
    void OnDestroyed() override {
        if (destroyed) destroyed->push_back(Owner().Name());
    }
};

/// A chain of `depth` objects, each the only child of the one before, one unit further along z.
std::vector<SceneObject*> MakeChain(vxtest::TestWorld& tw, int depth, std::vector<std::string>* destroyed = nullptr) {
    std::vector<SceneObject*> chain;
    for (int i = 0; i < depth; ++i) {
        // The equal "link" names let a test write the path to the leaf without numbering. The root
        // test comes first, so a chain of one is just "root".
        SceneObject& o = tw.Create(i == 0 ? "root" : i == depth - 1 ? "leaf" : "link", i ? chain.back() : nullptr);
        if (i) o.GetTransform().SetLocalPosition({0, 0, 1});
        o.AddComponent<Witness>()->destroyed = destroyed;
        chain.push_back(&o);
    }
    return chain;
}

// Content or code can build trees of any depth: every walk over the hierarchy (world transforms,
// activation, finders, moving scenes, destruction, the world's own teardown) must do without recursion.
TEST(HierarchyTest, ChainTwentyThousandDeepWorksEndToEnd) {
    // Deep enough that a walk using a stack frame or more per level risks running out of stack.
    constexpr int kDepth = 20000;
    vxtest::TestWorld tw;
    std::vector<std::string> destroyed;
    std::vector<SceneObject*> chain = MakeChain(tw, kDepth, &destroyed);
    SceneObject& root = *chain.front();
    SceneObject& leaf = *chain.back();

    root.GetTransform().SetPosition({5, 0, 0});
    root.GetTransform().SetEulerAngles({0, 90, 0});
    root.GetTransform().SetLocalScale(Vec3(2));
    const Vec3 p = leaf.GetTransform().Position();
    // The quarter turn points the chain's z steps along +x and the root's scale doubles them, so
    // the leaf is 19999 steps of 2 from x = 5, at 40003. The margin of half a unit leaves room for
    // float rounding over that many links.
    EXPECT_NEAR(p.x, 5 + 2 * (kDepth - 1), 0.5f);
    EXPECT_NEAR(p.z, 0, 0.5f);
    EXPECT_NEAR(leaf.GetTransform().Forward().x, 1, 1e-4f);
    EXPECT_EQ(leaf.GetTransform().LossyScale(), Vec3(2));

    EXPECT_EQ(root.GetComponentInChildren<Witness>(), root.GetComponent<Witness>());
    EXPECT_EQ(root.GetComponentsInChildren<Witness>().size(), static_cast<std::size_t>(kDepth));
    std::string path = "link";
    // Find starts below the root, so the path holds the 19998 links without the root's name: one
    // from the line above and 19997 from this loop.
    for (int i = 2; i < kDepth - 1; ++i) path += "/link";
    EXPECT_EQ(root.GetTransform().Find(path + "/leaf"), &leaf.GetTransform());

    root.SetActive(false);
    EXPECT_FALSE(leaf.ActiveInHierarchy());
    EXPECT_EQ(leaf.GetComponent<Witness>()->disabled, 1);
    // The root's own component is skipped too, since the object the search starts from is
    // inactive.
    EXPECT_EQ(root.GetComponentInChildren<Witness>(), nullptr);
    root.SetActive(true);
    EXPECT_TRUE(leaf.ActiveInHierarchy());

    // Called on the leaf, yet the whole tree moves, because a child cannot be in another scene
    // than its parent. The object count proves that no link stayed behind.
    tw.world.KeepAcrossLoads(leaf);
    EXPECT_EQ(&root.GetScene(), &tw.world.PersistentScene());
    EXPECT_EQ(&leaf.GetScene(), &tw.world.PersistentScene());
    EXPECT_EQ(tw.world.PersistentScene().ObjectCount(), static_cast<std::size_t>(kDepth));

    tw.world.DestroyNow(root);
    ASSERT_EQ(destroyed.size(), static_cast<std::size_t>(kDepth));
    EXPECT_EQ(destroyed.front(), "leaf");  // children go before their parents
    EXPECT_EQ(destroyed.back(), "root");
    tw.Step();

    // No list is passed this time: `destroyed` is declared after the world, so it is gone by the
    // time the world is torn down, and a hook writing to it then would touch dead memory.
    MakeChain(tw, kDepth);  // left for the world's own teardown
}

// The world position, rotation and scale are cached; every kind of change above an object must reach it.
TEST(HierarchyTest, CachedWorldValuesFollowEveryChangeAbove) {
    vxtest::TestWorld tw;
    SceneObject& root = tw.Create("root");
    SceneObject& other = tw.Create("other");
    SceneObject& mid = tw.Create("mid", &root);
    SceneObject& leaf = tw.Create("leaf", &mid);
    other.GetTransform().SetPosition({0, 3, 0});
    other.GetTransform().SetLocalScale({1, 2, 1});
    mid.GetTransform().SetLocalPosition({1, 0, 0});
    leaf.GetTransform().SetLocalPosition({0, 0, 2});
    leaf.GetTransform().SetLocalEulerAngles({10, 20, 0});

    // Composed from the locals, without the cache.
    auto expected = [](const Transform& t) {
        // All three start as identities; glm's Quat takes w first.
        Mat4 m(1);
        Quat r(1, 0, 0, 0);
        Vec3 s(1);
        for (const Transform* at = &t; at; at = at->Parent()) {
            // The walk goes from the object up to its root, so each ancestor's matrix is put on
            // the left, and within one level a point is scaled, then turned, then moved. Scale is
            // multiplied per axis on its own and not read back from the matrix, where turns under
            // uneven scales would mix the axes.
            m = glm::translate(Mat4(1), at->LocalPosition()) * glm::mat4_cast(at->LocalRotation()) *
                glm::scale(Mat4(1), at->LocalScale()) * m;
            r = at->LocalRotation() * r;
            s *= at->LocalScale();
        }
        return std::tuple{m, r, s};
    };
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    Transform& rt = root.GetTransform();
    Transform& mt = mid.GetTransform();
    // The changes add up, so their order matters: the root ones must come while the middle object
    // still hangs below the root. The sixth takes it to `other`, the seventh brings it back, and
    // the last leaves it without a parent.
    const std::vector<Change> changes = {
        {"root moves", [&] { rt.SetPosition({4, 0, -1}); }},
        {"root turns", [&] { rt.SetEulerAngles({0, 45, 0}); }},
        {"root scales", [&] { rt.SetLocalScale({2, 1, 3}); }},
        {"middle moves", [&] { mt.Translate({0, 1, 0}); }},
        {"middle turns", [&] { mt.Rotate({0, 0, 30}); }},
        {"middle changes parent, keeping its world place", [&] { mt.SetParent(&other.GetTransform(), true); }},
        {"middle changes parent, keeping its locals", [&] { mt.SetParent(&root.GetTransform(), false); }},
        {"middle leaves its parent", [&] { mt.SetParent(nullptr, true); }},
    };
    const Transform& lt = leaf.GetTransform();
    for (const Change& c : changes) {
        (void)lt.Position();  // the cache is filled before each change
        // Read after the cache is filled, so that a higher number afterwards comes from the change
        // and not from the filling.
        const std::uint64_t version = lt.Version();
        c.apply();
        auto [m, r, s] = expected(lt);
        EXPECT_GT(lt.Version(), version) << c.what;
        EXPECT_NEAR(glm::distance(lt.Position(), Vec3(m[3])), 0, 1e-4f) << c.what;
        EXPECT_NEAR(glm::distance(lt.TransformPoint({1, 2, 3}), Vec3(m * Vec4(1, 2, 3, 1))), 0, 1e-4f) << c.what;
        // A quaternion and its negative are the same turn, so the dot product may be 1 or -1.
        EXPECT_NEAR(std::abs(glm::dot(lt.Rotation(), r)), 1, 1e-5f) << c.what;
        EXPECT_NEAR(glm::distance(lt.LossyScale(), s), 0, 1e-5f) << c.what;
    }
}

TEST(HierarchyTest, FindTriesSameNamedChildrenInOrder) {
    vxtest::TestWorld tw;
    SceneObject& root = tw.Create("root");
    SceneObject& a1 = tw.Create("a", &root);
    SceneObject& a2 = tw.Create("a", &root);
    tw.Create("c", &a1);
    SceneObject& b = tw.Create("b", &a2);
    EXPECT_EQ(root.GetTransform().Find("a"), &a1.GetTransform());
    // A trailing slash adds no empty name to look for.
    EXPECT_EQ(root.GetTransform().Find("a/"), &a1.GetTransform());
    EXPECT_EQ(root.GetTransform().Find("a/b"), &b.GetTransform());  // the first "a" has no "b"
    EXPECT_EQ(root.GetTransform().Find("a/x"), nullptr);
    // Only direct children are tried for a name: "b" is a grandchild and needs its path.
    EXPECT_EQ(root.GetTransform().Find("b"), nullptr);
}

}  // namespace
