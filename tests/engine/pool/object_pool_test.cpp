#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/paths.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/pool/ipoolable.h"
#include "engine/pool/object_pool.h"
#include "tests/support/test_world.h"

using namespace engine;
using namespace engine::pool;

namespace {

using Journal = std::vector<std::string>;

/// Writes every hook it sees, with its object's name, to a shared journal.
class Probe : public Component, public IPoolable {
public:
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    int value = 0;

    void OnCreated() override { Note("created"); }
    void OnEnabled() override { Note("enabled"); }
    void OnDisabled() override { Note("disabled"); }
    void OnSpawned() override { Note("spawned"); }
    void OnDespawned() override { Note("despawned"); }

private:
    void Note(const char* what) { journal->push_back(Owner().Name() + ":" + what); }
};

ENGINE_TYPE(Probe, "Tests.PoolProbe") { t.Field("value", &Probe::value); }

struct PoolTest : ::testing::Test {
    vxtest::TestWorld tw;
    ObjectPool& pool = tw.world.Service<ObjectPool>();
    std::shared_ptr<Journal> journal = std::make_shared<Journal>();
    TemplateRef bullet{"templates/bullet.json"};
    int made = 0;

    // Stands in for template copies: a root and one child, each with a probe.
    PoolTest() {
        pool.SetFactory([this](World& w, const TemplateRef&, Vec3 p, Quat r, Transform* parent) {
            ++made;
            World::CreationBatch batch(w);
            SceneObject& root = w.CreateObject("root", parent);
            root.GetTransform().SetPositionAndRotation(p, r);
            SceneObject& child = w.CreateObject("child", &root.GetTransform());
            root.AddComponent<Probe>()->journal = journal;
            child.AddComponent<Probe>()->journal = journal;
            return &root;
        });
    }
    SceneObject* Spawn(Vec3 at = Vec3(0), Transform* parent = nullptr) { return pool.Spawn(bullet, at, Quat(1, 0, 0, 0), parent); }
};

TEST_F(PoolTest, SpawnReusesACopyDespawnedInAnEarlierFrame) {
    SceneObject* first = Spawn(Vec3(1, 0, 0));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(pool.IsPooled(*first));
    pool.Despawn(*first);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(pool.FreeCount(bullet), 1u);

    // Given back this very frame: not handed out again until the next one.
    SceneObject* sameFrame = Spawn();
    EXPECT_NE(sameFrame, first);
    EXPECT_EQ(made, 2);

    tw.Step();
    const Quat turned = math::FromEuler(Vec3(0, 90, 0));
    SceneObject* again = pool.Spawn(bullet, Vec3(5, 0, 2), turned);
    EXPECT_EQ(again, first);
    EXPECT_EQ(made, 2);
    EXPECT_TRUE(again->ActiveInHierarchy());
    EXPECT_EQ(again->GetTransform().Position(), Vec3(5, 0, 2));
    EXPECT_NEAR(math::Angle(again->GetTransform().Forward(), math::Right), 0, 0.01f);
    EXPECT_EQ(pool.FreeCount(bullet), 0u);

    EXPECT_NE(Spawn(), first);  // it is out now, so a third copy is made
    EXPECT_EQ(made, 3);
}

TEST_F(PoolTest, NotificationsFollowActivationAndPrecedeDeactivation) {
    SceneObject* o = Spawn();
    const Journal fresh = *journal;
    // Every hook of creation ran before the first spawn notification; the object's own components hear
    // before its children's.
    ASSERT_GE(fresh.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(fresh.end() - 2, fresh.end()), (Journal{"root:spawned", "child:spawned"}));
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), "root:created"), 1);
    EXPECT_EQ(std::count(fresh.begin(), fresh.end(), "child:enabled"), 1);

    journal->clear();
    pool.Despawn(*o);
    EXPECT_EQ(*journal, (Journal{"root:despawned", "child:despawned", "root:disabled", "child:disabled"}));

    journal->clear();
    tw.Step();
    Spawn();
    EXPECT_EQ(*journal, (Journal{"root:enabled", "child:enabled", "root:spawned", "child:spawned"}));

    journal->clear();
    pool.Despawn(*o);
    pool.Despawn(*o);  // already back: nothing more
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "root:despawned"), 1);
}

TEST_F(PoolTest, DelayedDespawnUsesGameTime) {
    SceneObject* o = Spawn();
    tw.world.GetTime().SetTimeScale(0.5f);
    pool.Despawn(*o, 0.5f);
    tw.StepSeconds(0.9);  // 0.45 s of game time
    EXPECT_TRUE(o->ActiveSelf());
    tw.StepSeconds(0.1);
    EXPECT_FALSE(o->ActiveSelf());
    EXPECT_EQ(pool.FreeCount(bullet), 1u);
}

TEST_F(PoolTest, DelayedDespawnOfACopyHandedOutAgainIsDropped) {
    SceneObject* o = Spawn();
    pool.Despawn(*o, 1.f);
    pool.Despawn(*o);
    tw.Step();
    ASSERT_EQ(Spawn(), o);
    tw.StepSeconds(1.5);
    EXPECT_TRUE(o->ActiveSelf());  // the old request belonged to its previous round
}

TEST_F(PoolTest, StaleRefsToTheRootReadEmptyAfterTheCopyIsHandedOutAgain) {
    SceneObject* o = Spawn();
    Ref<SceneObject> object(o);
    Ref<Probe> rootProbe(o->GetComponent<Probe>());
    Ref<Probe> childProbe(o->GetComponentInChildren<Probe>(true) == rootProbe.Get()
                              ? o->GetTransform().Child(0)->Owner().GetComponent<Probe>()
                              : nullptr);
    ASSERT_TRUE(childProbe);
    pool.Despawn(*o);
    EXPECT_TRUE(object);  // kept, not yet recycled
    tw.Step();
    ASSERT_EQ(Spawn(), o);
    EXPECT_FALSE(object);
    EXPECT_FALSE(rootProbe);
    EXPECT_TRUE(childProbe);  // references into the copy (as templates author them) stay good
    Ref<SceneObject> fresh(o);
    EXPECT_TRUE(fresh);
    EXPECT_TRUE(pool.IsPooled(*o));
}

TEST_F(PoolTest, DespawningAnObjectThePoolDidNotMakeDestroysIt) {
    SceneObject& plain = tw.Create("plain");
    SceneObject& later = tw.Create("later");
    Ref<SceneObject> plainRef(&plain), laterRef(&later);
    pool.Despawn(plain);
    pool.Despawn(later, 0.5f);
    tw.Step();
    EXPECT_FALSE(plainRef);
    tw.StepSeconds(0.4);
    EXPECT_TRUE(laterRef);
    tw.StepSeconds(0.2);
    EXPECT_FALSE(laterRef);
    EXPECT_EQ(pool.FreeCount(bullet), 0u);
}

TEST_F(PoolTest, SpawnUnderAParentAndDespawnToTheSceneRoot) {
    SceneObject& spawner = tw.Create("spawner");
    spawner.GetTransform().SetPosition(Vec3(10, 0, 0));
    SceneObject* o = Spawn(Vec3(11, 2, 0), &spawner.GetTransform());
    EXPECT_EQ(o->GetTransform().Parent(), &spawner.GetTransform());
    EXPECT_EQ(o->GetTransform().LocalPosition(), Vec3(1, 2, 0));
    pool.Despawn(*o);
    EXPECT_EQ(o->GetTransform().Parent(), nullptr);
    EXPECT_EQ(spawner.GetTransform().ChildCount(), 0u);
}

TEST_F(PoolTest, PrewarmedCopiesWaitInactiveWithoutHooks) {
    EXPECT_EQ(pool.Prewarm(bullet, 3), 3);
    EXPECT_EQ(pool.FreeCount(bullet), 3u);
    EXPECT_TRUE(journal->empty());
    tw.Step();
    SceneObject* o = Spawn();
    EXPECT_EQ(made, 3);
    EXPECT_EQ(pool.FreeCount(bullet), 2u);
    EXPECT_EQ(std::count(journal->begin(), journal->end(), "root:created"), 1);
    EXPECT_EQ(journal->back(), "child:spawned");
    EXPECT_TRUE(o->ActiveInHierarchy());
}

TEST_F(PoolTest, CopiesGoWithTheirSceneAndThePoolForgetsThem) {
    Scene& level = tw.world.CreateScene("level");
    tw.world.SetActiveScene(&level);
    SceneObject* o = Spawn();
    EXPECT_EQ(&o->GetScene(), &level);
    pool.Despawn(*o);
    tw.Step();
    tw.world.UnloadScene(level);
    EXPECT_EQ(pool.FreeCount(bullet), 0u);

    Scene& next = tw.world.CreateScene("next");
    tw.world.SetActiveScene(&next);
    SceneObject* copy = Spawn();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(&copy->GetScene(), &next);
}

TEST(PoolInstantiate, SpawnsRealTemplateCopiesAndReusesThem) {
    vxtest::TestWorld tw;
    vxtest::TempFolder assets;
    std::filesystem::create_directories(assets.Path() / "templates");
    std::ofstream(assets.Path() / "project.json") << "{}";
    std::ofstream(assets.Path() / "templates" / "coin.json")
        << R"({"name": "Coin", "components": [{"type": "Tests.PoolProbe", "value": 7}],
              "children": [{"name": "Sparkle"}]})";
    const std::string previous = Paths::AssetsFolder();
    Paths::SetAssetsFolder(assets.Path().string());

    ObjectPool& pool = tw.world.Service<ObjectPool>();
    TemplateRef coin{"templates/coin.json"};
    SceneObject* o = pool.Spawn(coin, Vec3(0, 0, 3), Quat(1, 0, 0, 0));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->Name(), "Coin");
    ASSERT_NE(o->GetComponent<Probe>(), nullptr);
    EXPECT_EQ(o->GetComponent<Probe>()->value, 7);
    EXPECT_EQ(o->GetTransform().Position(), Vec3(0, 0, 3));
    EXPECT_EQ(o->GetComponent<Probe>()->journal->back(), "Coin:spawned");
    pool.Despawn(*o);
    tw.Step();
    EXPECT_EQ(pool.Spawn(coin, Vec3(0), Quat(1, 0, 0, 0)), o);

    EXPECT_EQ(pool.Spawn(TemplateRef{"templates/missing.json"}, Vec3(0), Quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(tw.ErrorCount(), 1);
    Paths::SetAssetsFolder(previous);
}

}  // namespace
