// Trigger pairs: which pairs count, the shapes that Bullet's narrow phase decides, and a crowd of
// moving, arriving and leaving triggers checked step by step against a brute-force count of what
// touches.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <utility>

#include "engine/core/world.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_scene.h"

using namespace engine;
using namespace engine::physics;
using vxtest::Listen;
using Lines = std::vector<std::string>;

namespace {

bool Heard(const Lines& log, const std::string& line) { return std::find(log.begin(), log.end(), line) != log.end(); }

SceneObject& KinematicBody(vxtest::PhysicsScene& s, const std::string& name, Vec3 at) {
    SceneObject& o = s.tw.Create(name);
    o.GetTransform().SetPosition(at);
    auto* body = o.AddComponent<Rigidbody>();
    body->isKinematic = true;
    return o;
}

TEST(TriggersTest, PairRulesDecideWhichOverlapsCount) {
    // Each scene sets two overlapping colliders "a" and "b" down; the question is whether "a" hears b.
    struct Case {
        const char* what;
        void (*build)(vxtest::PhysicsScene&);
        bool counts;
    };
    const Case cases[] = {
        {"two unattached triggers", [](vxtest::PhysicsScene& s) {
             s.Sphere("a", {0, 0, 0}, 1, true);
             s.Box("b", {0.5f, 0, 0}, {1, 1, 1}, true);
         }, false},
        {"a trigger on a body and an unattached trigger", [](vxtest::PhysicsScene& s) {
             s.Sphere("a", {0, 0, 0}, 1, true, &KinematicBody(s, "carrier", {0, 0, 0}));
             s.Box("b", {0.5f, 0, 0}, {1, 1, 1}, true);
         }, true},
        {"two triggers of one body", [](vxtest::PhysicsScene& s) {
             SceneObject& carrier = KinematicBody(s, "carrier", {0, 0, 0});
             s.Sphere("a", {0, 0, 0}, 1, true, &carrier);
             s.Sphere("b", {0.5f, 0, 0}, 1, true, &carrier);
         }, false},
        {"a trigger and a solid of its own body", [](vxtest::PhysicsScene& s) {
             SceneObject& carrier = KinematicBody(s, "carrier", {0, 0, 0});
             s.Sphere("a", {0, 0, 0}, 1, true, &carrier);
             s.Box("b", {0.5f, 0, 0}, {1, 1, 1}, false, &carrier);
         }, false},
        {"an unattached trigger and a static solid", [](vxtest::PhysicsScene& s) {
             s.Sphere("a", {0, 0, 0}, 1, true);
             s.Box("b", {0.5f, 0, 0}, {1, 1, 1});
         }, true},
        {"a trigger and a solid on layers that ignore each other", [](vxtest::PhysicsScene& s) {
             Layers::SetCollide(0, 9, false);
             s.Sphere("a", {0, 0, 0}, 1, true, &KinematicBody(s, "carrier", {0, 0, 0}));
             s.Box("b", {0.5f, 0, 0}, {1, 1, 1}).SetLayer(9);
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Lines log;
        vxtest::PhysicsScene s;
        c.build(s);
        Listen(*s.tw.world.FindObject("a"), log);
        s.Steps(2);
        EXPECT_EQ(Heard(log, "a:TE:b"), c.counts) << ::testing::PrintToString(log);
    }
}

TEST(TriggersTest, ShapesBeyondTheExactTestsMeetThroughTheNarrowPhaseAndPartAgain) {
    // A box trigger riding on a kinematic body, driven into a static box, a static hull and a
    // body's box, then away, then into them again; each time once in, once out.
    Lines log;
    vxtest::PhysicsScene s;
    s.Box("crate", {0, 0, 0}, {2, 2, 2});
    SceneObject& rock = s.tw.Create("rock");
    rock.GetTransform().SetPosition({10, 0, 0});
    auto* hull = rock.AddComponent<MeshCollider>();
    hull->preset = MeshCollider::Preset::Cylinder;
    hull->size = {2, 2, 2};
    SceneObject& cart = KinematicBody(s, "cart", {20, 0, 0});
    s.Box("load", {20, 0, 0}, {2, 2, 2}, false, &cart);
    SceneObject& probe = KinematicBody(s, "probe", {0, 10, 0});
    s.Box("scoop", {0, 10, 0}, {1, 1, 1}, true, &probe);
    Listen(probe, log);
    auto* body = probe.GetComponent<Rigidbody>();
    for (const auto& [target, x] : {std::pair{"crate", 0.f}, {"rock", 10.f}, {"load", 20.f}}) {
        SCOPED_TRACE(target);
        for (int round = 0; round < 2; ++round) {
            log.clear();
            body->MovePosition({x + 1.4f, 0, 0});  // 0.1 into the target
            s.Steps(2);
            EXPECT_EQ(log, (Lines{std::string("probe:TE:") + target, std::string("probe:TS:") + target}));
            log.clear();
            body->MovePosition({x + 1.6f, 0, 0});  // 0.1 clear of it
            s.Steps(2);
            EXPECT_EQ(log, (Lines{std::string("probe:TX:") + target}));
        }
    }
    // Leaving while touching: the exit comes at once, and back in the scene the pair begins anew.
    body->MovePosition({1.4f, 0, 0});
    s.Steps(1);
    log.clear();
    s.tw.world.FindObject("scoop")->SetActive(false);
    EXPECT_EQ(log, (Lines{"probe:TX:crate"}));
    log.clear();
    s.Steps(1);
    s.tw.world.FindObject("scoop")->SetActive(true);
    s.Steps(1);
    EXPECT_EQ(log, (Lines{"probe:TE:crate"}));
}

TEST(TriggersTest, APairIsKeptOnlyWhenAComponentOfEitherSideWouldHearIt) {
    // A box trigger lying on a static floor, and a body whose child box stands in the trigger: which
    // object carries a listener decides which of the two pairs are found.
    struct Case {
        const char* listener;  // object given a contact hook, "" for none
        std::size_t pairs;
    };
    const Case cases[] = {{"", 0}, {"strip", 2}, {"floor", 1}, {"walker", 1}, {"leg", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("listener on ") + (*c.listener ? c.listener : "nothing"));
        Lines log;
        vxtest::PhysicsScene s;
        s.Box("floor", {0, -0.5f, 0}, {20, 1, 20});
        s.Box("strip", {0, 0.5f, 0}, {2, 1.2f, 6}, true);
        SceneObject& walker = KinematicBody(s, "walker", {0, 1, 0});
        s.Box("leg", {0, 1, 0}, {0.3f, 1, 0.3f}, false, &walker);
        if (*c.listener) Listen(*s.tw.world.FindObject(c.listener), log);
        s.Steps(2);
        EXPECT_EQ(PhysicsWorld::Of(s.tw.world).ContactPairCount(), c.pairs);
    }
}

TEST(TriggersTest, QueriesFindTriggersWhereTheirBodiesWentUnlessTriggersAreLeftOut) {
    vxtest::PhysicsScene s;
    s.Box("wall", {0, 0, 10}, {4, 4, 1});
    SceneObject& drone = KinematicBody(s, "drone", {0, 20, 0});
    s.Sphere("halo", {0, 20, 0}, 1, true, &drone);
    s.Steps(1);
    drone.GetComponent<Rigidbody>()->MovePosition({0, 0, 5});
    s.Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(s.tw.world, {0, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers, hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "halo");
    EXPECT_NEAR(hit.distance, 4, 1e-3f);
    ASSERT_TRUE(Physics::Raycast(s.tw.world, {0, 0, 0}, {0, 0, 1}, 100, Physics::AllLayers, hit, false));
    EXPECT_EQ(hit.collider->Owner().Name(), "wall");
    ASSERT_TRUE(Physics::Raycast(s.tw.world, {0, 0, 20}, {0, 0, -1}, 100, Physics::AllLayers, hit));
    EXPECT_EQ(hit.collider->Owner().Name(), "wall") << "the nearer of the two";
    auto names = [](const std::vector<Collider*>& found) {
        Lines out;
        for (Collider* c : found) out.push_back(c->Owner().Name());
        return out;
    };
    EXPECT_EQ(names(Physics::OverlapSphere(s.tw.world, {0, 0, 7}, 2.6f)), (Lines{"wall", "halo"}));
    EXPECT_EQ(names(Physics::OverlapSphere(s.tw.world, {0, 0, 7}, 2.6f, Physics::AllLayers, false)), (Lines{"wall"}));
    EXPECT_TRUE(Physics::OverlapSphere(s.tw.world, {0, 20, 0}, 1.5f).empty()) << "not where it was";
}

/// One member of the crowd: a sphere of radius 0.45 (a zone: 2.45) on the integer lattice, so any two
/// are either a good way into each other or at least 0.1 apart.
struct Member {
    SceneObject* object;
    Rigidbody* body;  // null: unattached
    bool trigger;
    bool zone;
    Vec3 at;
};

float Radius(const Member& m) { return m.zone ? 2.45f : 0.45f; }

bool ShouldTouch(const Member& a, const Member& b) {
    if (!a.object->ActiveInHierarchy() || !b.object->ActiveInHierarchy()) return false;
    if (!a.trigger && !b.trigger) return false;
    if (a.trigger && b.trigger && !a.body && !b.body) return false;
    if (!Layers::Collide(a.object->Layer(), b.object->Layer())) return false;
    return glm::distance(a.at, b.at) <= Radius(a) + Radius(b);
}

TEST(TriggersTest, ACrowdOfMovingArrivingAndLeavingTriggersHearsExactlyWhatTouches) {
    Lines log;
    vxtest::PhysicsScene s;
    Layers::SetCollide(1, 1, false);
    Layers::SetCollide(1, 2, false);
    std::mt19937 random(11);
    auto cell = [&] {
        std::uniform_int_distribution<int> xz(0, 11), y(0, 1);
        return Vec3(xz(random), y(random), xz(random));
    };
    std::vector<Member> crowd;
    auto add = [&](const std::string& name, bool body, bool trigger, bool zone) {
        const Vec3 at = cell();
        SceneObject* o = body ? &KinematicBody(s, name, at) : &s.tw.Create(name);
        o->GetTransform().SetPosition(at);
        o->SetLayer(static_cast<int>(crowd.size() % 3));
        auto* sphere = o->AddComponent<SphereCollider>();
        sphere->radius = zone ? 2.45f : 0.45f;
        sphere->isTrigger = trigger;
        Listen(*o, log);
        crowd.push_back({o, body ? o->GetComponent<Rigidbody>() : nullptr, trigger, zone, at});
    };
    for (int i = 0; i < 30; ++i) add("shot" + std::to_string(i), true, true, false);
    for (int i = 0; i < 30; ++i) add("unit" + std::to_string(i), true, false, false);
    for (int i = 0; i < 4; ++i) add("zone" + std::to_string(i), i % 2 == 0, true, true);
    for (int i = 0; i < 8; ++i) add("post" + std::to_string(i), false, false, false);

    std::set<std::pair<std::string, std::string>> heard;  // (hearer, other) open by the events
    std::uniform_int_distribution<int> pick(0, static_cast<int>(crowd.size()) - 1), dice(0, 9);
    for (int step = 0; step < 150; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        for (int k = 0; k < 12; ++k) {
            Member& m = crowd[static_cast<std::size_t>(pick(random))];
            const int roll = dice(random);
            if (roll < 6 && m.body) {
                m.at = cell();
                m.body->MovePosition(m.at);
            } else if (roll < 8) {
                m.object->SetActive(!m.object->ActiveSelf());
            } else if (roll < 9) {
                m.object->SetLayer((m.object->Layer() + 1) % 3);
            }
        }
        s.Steps(1);
        for (const std::string& line : log) {
            const auto first = line.find(':'), second = line.find(':', first + 1);
            const std::string self = line.substr(0, first), what = line.substr(first + 1, second - first - 1);
            const std::string other = line.substr(second + 1);
            if (what == "TE") { EXPECT_TRUE(heard.insert({self, other}).second) << line << " twice"; }
            if (what == "TS") { EXPECT_TRUE(heard.count({self, other})) << line << " without an enter"; }
            if (what == "TX") { EXPECT_EQ(heard.erase({self, other}), 1u) << line << " without an enter"; }
        }
        log.clear();
        // A member switched off hears nothing more (the others hear it leave).
        std::erase_if(heard, [&](const auto& entry) { return !s.tw.world.FindObject(entry.first)->ActiveInHierarchy(); });
        std::set<std::pair<std::string, std::string>> touching;
        for (const Member& a : crowd)
            for (const Member& b : crowd)
                if (&a != &b && ShouldTouch(a, b)) touching.insert({a.object->Name(), b.object->Name()});
        ASSERT_EQ(heard, touching);
    }
}

}  // namespace

namespace {

TEST(TriggersTest, ManyPairsOfOneStepAreHeardInTheOrderTheirCollidersWereMade) {
    // Bodies made right to left, so the step finds their pairs in the reverse of the order they are
    // told in; enough of them that the pairs are sorted in bulk, and each body's ball sits off its
    // centre, so its place in the world is built from the body's.
    Lines log;
    vxtest::PhysicsScene s;
    Listen(s.Sphere("zone", {0, 0, 0}, 40, true), log);
    constexpr int kBodies = 80;
    std::vector<Rigidbody*> bodies;
    for (int k = 0; k < kBodies; ++k) {
        SceneObject& carrier = KinematicBody(s, "carrier" + std::to_string(k), {30 - 0.7f * k, 0, 0});
        s.Sphere("ball" + std::to_string(k), {30 - 0.7f * k, 0, 1}, 0.3f, false, &carrier);
        bodies.push_back(carrier.GetComponent<Rigidbody>());
    }
    auto expected = [&](auto phaseOf) {
        Lines lines;
        for (int k = 0; k < kBodies; ++k) lines.push_back(std::string("zone:") + phaseOf(k) + ":ball" + std::to_string(k));
        return lines;
    };
    s.Steps(1);
    EXPECT_EQ(log, expected([](int) { return "TE"; }));
    log.clear();

    // Every other body leaves: the exits come among the stays, still in that order.
    for (int k = 0; k < kBodies; k += 2) bodies[static_cast<std::size_t>(k)]->MovePosition({200, 0, 0});
    s.Steps(1);
    EXPECT_EQ(log, expected([](int k) { return k % 2 == 0 ? "TX" : "TS"; }));
}

}  // namespace
