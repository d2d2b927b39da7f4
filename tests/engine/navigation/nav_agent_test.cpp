#include <DetourCrowd.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/type_registry.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_crowd.h"
#include "engine/navigation/nav_mesh.h"
#include "tests/engine/navigation/test_box.h"
#include "tests/support/test_world.h"

using engine::Vec3;
using engine::navigation::NavAgent;
using engine::navigation::NavMesh;
using engine::navigation::NavMeshHit;
using engine::navigation::NavMeshSettings;

namespace {

float Flat(Vec3 a, Vec3 b) { return engine::math::FlatLength(a - b); }

/// A 20 x 20 floor with a wall across its middle, 12 long (x from -6 to 6), 1 thick, 2 tall.
class NavAgentTest : public ::testing::Test {
protected:
    NavAgentTest() {
        navtest::AddFloor(tw.world);
        navtest::AddBox(tw.world, "Wall", {0, 1, 0}, {12, 2, 1});
        tw.world.Service<NavMesh>().SetSettings(NavMeshSettings{});
    }

    NavAgent& MakeAgent(const std::string& name, Vec3 position) {
        auto& o = tw.Create(name);
        o.GetTransform().SetPosition(position);
        return *o.AddComponent<NavAgent>();
    }

    /// Steps until the agent has no path or `seconds` pass; calls `each` after every frame.
    template <class F>
    void RunUntilArrived(NavAgent& agent, double seconds, F each) {
        for (double t = 0; t < seconds && agent.HasPath(); t += vxtest::TestWorld::kFrame) {
            tw.Step();
            each();
        }
    }

    vxtest::TestWorld tw;
};

}  // namespace

TEST_F(NavAgentTest, ReachesAPointBehindTheWallGoingRoundIt) {
    NavAgent& agent = MakeAgent("Walker", {0, 0, -5});
    tw.Step();  // placed on the mesh
    ASSERT_TRUE(agent.IsOnNavMesh());
    ASSERT_TRUE(agent.SetDestination({0, 0, 5}));
    EXPECT_TRUE(agent.HasPath());
    EXPECT_FALSE(agent.PathPending());
    EXPECT_GT(agent.RemainingDistance(), 13.0f) << "round the wall is longer than the 10 straight through";

    auto& t = agent.GetTransform();
    float widest = 0;
    bool crossedWall = false;
    RunUntilArrived(agent, 15, [&] {
        Vec3 p = t.Position();
        widest = std::max(widest, std::abs(p.x));
        if (std::abs(p.x) < 6 && std::abs(p.z) < 0.5f) crossedWall = true;
    });
    EXPECT_FALSE(agent.HasPath());
    EXPECT_LT(Flat(t.Position(), {0, 0, 5}), 0.3f);
    EXPECT_NEAR(t.Position().y, 0, 0.15f);
    EXPECT_GT(widest, 6.0f);
    EXPECT_FALSE(crossedWall);
    EXPECT_FLOAT_EQ(agent.RemainingDistance(), 0);
}

TEST_F(NavAgentTest, TurnsItsObjectTowardItsMotion) {
    NavAgent& agent = MakeAgent("Walker", {-8, 0, -5});
    tw.Step();
    agent.SetDestination({8, 0, -5});
    tw.Step(40);
    Vec3 forward = agent.GetTransform().Forward();
    EXPECT_GT(forward.x, 0.95f);
}

TEST_F(NavAgentTest, AgentsMeetingHeadOnPassEachOtherAndBothArrive) {
    NavAgent& east = MakeAgent("East", {-8, 0, -5});
    NavAgent& west = MakeAgent("West", {8, 0, -5});
    tw.Step();
    ASSERT_TRUE(east.SetDestination({8, 0, -5}));
    ASSERT_TRUE(west.SetDestination({-8, 0, -5}));
    float closest = 100;
    for (double t = 0; t < 15 && (east.HasPath() || west.HasPath()); t += vxtest::TestWorld::kFrame) {
        tw.Step();
        closest = std::min(closest, Flat(east.GetTransform().Position(), west.GetTransform().Position()));
    }
    EXPECT_FALSE(east.HasPath());
    EXPECT_FALSE(west.HasPath());
    EXPECT_LT(Flat(east.GetTransform().Position(), {8, 0, -5}), 0.3f);
    EXPECT_LT(Flat(west.GetTransform().Position(), {-8, 0, -5}), 0.3f);
    EXPECT_GT(closest, 0.8f) << "they steer round each other, radius 0.5 each";
}

TEST_F(NavAgentTest, MovingAgentCarriesOnFromWhereTheGamePutsItsObject) {
    NavAgent& agent = MakeAgent("Walker", {-8, 0, -5});
    tw.Step();
    ASSERT_TRUE(agent.SetDestination({8, 0, -5}));
    tw.Step(20);
    agent.GetTransform().SetPosition({-4, 0, -8});
    tw.Step();
    auto& t = agent.GetTransform();
    EXPECT_LT(Flat(t.Position(), {-4, 0, -8}), 0.2f) << "the agent took up the new place";
    tw.Step(10);
    EXPECT_GT(t.Position().x, -4.f);
    EXPECT_TRUE(agent.HasPath());
}

TEST_F(NavAgentTest, PlanningOnlyAgentLeavesItsObjectWhereTheGamePutsIt) {
    NavAgent& agent = MakeAgent("Car", {-5, 0, -5});
    agent.updatePosition = false;
    agent.updateRotation = false;
    tw.Step();
    ASSERT_TRUE(agent.SetDestination({5, 0, -5}));
    auto& t = agent.GetTransform();
    const engine::Quat rotation = t.Rotation();
    tw.Step(30);

    EXPECT_EQ(t.Position(), Vec3(-5, 0, -5));
    EXPECT_EQ(t.Rotation(), rotation);
    EXPECT_TRUE(agent.HasPath());
    EXPECT_GT(agent.Velocity().x, 1.0f) << "heading for the goal";
    EXPECT_GT(agent.DesiredVelocity().x, 1.0f);
    EXPECT_GT(agent.NextPosition().x, -5.0f);
    EXPECT_LT(Flat(agent.NextPosition(), t.Position()), 0.2f) << "the plan starts from the object each frame";

    // The game moves the object (as a car's body does); the plan follows it, toward the same goal.
    t.SetPosition({-2, 0, -7});
    tw.Step();
    EXPECT_LT(Flat(agent.NextPosition(), {-2, 0, -7}), 0.2f);
    EXPECT_GT(agent.Velocity().x, 0.5f);
    EXPECT_EQ(t.Position(), Vec3(-2, 0, -7));
}

TEST_F(NavAgentTest, DisabledAgentLeavesTheCrowdAndKeepsItsObjectInPlace) {
    NavAgent& agent = MakeAgent("Walker", {-8, 0, -5});
    tw.Step();
    agent.SetDestination({8, 0, -5});
    tw.Step(20);
    agent.SetEnabled(false);
    const Vec3 stopped = agent.GetTransform().Position();
    EXPECT_GT(stopped.x, -8.0f);
    tw.Step(30);
    EXPECT_EQ(agent.GetTransform().Position(), stopped);
    EXPECT_FALSE(agent.HasPath());
    EXPECT_FALSE(agent.IsOnNavMesh());
    EXPECT_EQ(agent.Velocity(), Vec3(0));
    EXPECT_FALSE(agent.SetDestination({8, 0, -5}));

    agent.SetEnabled(true);
    tw.Step();
    EXPECT_FALSE(agent.HasPath()) << "a re-enabled agent starts without a path";
    EXPECT_LT(Flat(agent.GetTransform().Position(), stopped), 0.05f);
    ASSERT_TRUE(agent.SetDestination({8, 0, -5}));
    RunUntilArrived(agent, 10, [] {});
    EXPECT_LT(Flat(agent.GetTransform().Position(), {8, 0, -5}), 0.3f);
}

TEST_F(NavAgentTest, AgentOffTheMeshIsWarnedAboutAndPlacedOnIt) {
    NavAgent& stray = MakeAgent("Stray", {30, 0, 2});
    NavAgent& fine = MakeAgent("Fine", {3, 0, 3});
    tw.Step();
    EXPECT_TRUE(tw.log->HasContaining(engine::LogLevel::Warning, "NavAgent on \"Stray\" is off the navigation mesh"));
    EXPECT_FALSE(tw.log->HasContaining(engine::LogLevel::Warning, "\"Fine\""));
    ASSERT_TRUE(stray.IsOnNavMesh());
    Vec3 p = stray.GetTransform().Position();
    EXPECT_NEAR(p.x, 9.5f, 0.35f);
    EXPECT_NEAR(p.z, 2.0f, 0.35f);
    NavMeshHit hit;
    EXPECT_TRUE(tw.world.Service<NavMesh>().SamplePosition(p, hit, 0.1f));
    EXPECT_TRUE(fine.IsOnNavMesh());
    EXPECT_TRUE(stray.SetDestination({3, 0, 6}));
}

TEST_F(NavAgentTest, StoppedAgentStandsOnItsPathUntilResumed) {
    NavAgent& agent = MakeAgent("Walker", {-8, 0, -5});
    tw.Step();
    agent.SetDestination({8, 0, -5});
    tw.Step(20);
    agent.SetStopped(true);
    tw.Step(60);
    const Vec3 held = agent.GetTransform().Position();
    tw.Step(10);
    EXPECT_LT(Flat(agent.GetTransform().Position(), held), 0.01f);
    EXPECT_LT(glm::length(agent.Velocity()), 0.05f);
    EXPECT_TRUE(agent.HasPath());
    agent.SetStopped(false);
    RunUntilArrived(agent, 10, [] {});
    EXPECT_LT(Flat(agent.GetTransform().Position(), {8, 0, -5}), 0.3f);
}

TEST_F(NavAgentTest, ResetPathStopsShortOfTheGoal) {
    NavAgent& agent = MakeAgent("Walker", {-8, 0, -5});
    tw.Step();
    agent.SetDestination({8, 0, -5});
    tw.Step(20);
    agent.ResetPath();
    EXPECT_FALSE(agent.HasPath());
    tw.Step(120);
    EXPECT_LT(agent.GetTransform().Position().x, 0.0f);
    EXPECT_LT(glm::length(agent.Velocity()), 0.05f);
}

TEST_F(NavAgentTest, WarpAndRebuildKeepTheDestination) {
    NavAgent& agent = MakeAgent("Walker", {-8, 0, -5});
    tw.Step();
    agent.SetDestination({0, 0, 5});
    tw.Step(10);
    ASSERT_TRUE(agent.Warp({8, 0, -8}));
    EXPECT_LT(Flat(agent.GetTransform().Position(), {8, 0, -8}), 0.01f);
    EXPECT_TRUE(agent.HasPath());
    tw.Step(10);
    ASSERT_TRUE(tw.world.Service<NavMesh>().Build());
    EXPECT_TRUE(agent.HasPath()) << "placed again and planned again after the rebuild";
    RunUntilArrived(agent, 15, [] {});
    EXPECT_LT(Flat(agent.GetTransform().Position(), {0, 0, 5}), 0.3f);
    EXPECT_FALSE(agent.Warp({40, 0, 40})) << "nowhere near the mesh";
}

TEST_F(NavAgentTest, DestinationSetOnTheFrameTheAgentAppearsIsPlannedAtPlacement) {
    NavAgent& agent = MakeAgent("Spawned", {-8, 0, -5});
    EXPECT_TRUE(agent.SetDestination({-8, 0, 5}));
    tw.Step();  // placed, and planned at once
    EXPECT_TRUE(agent.HasPath());
    EXPECT_GT(agent.GetTransform().Position().z, -5.0f);
    RunUntilArrived(agent, 15, [] {});
    EXPECT_LT(Flat(agent.GetTransform().Position(), {-8, 0, 5}), 0.3f);
}

TEST_F(NavAgentTest, ArrivesWithinItsStoppingDistanceCarryingItsBaseOffset) {
    NavAgent& agent = MakeAgent("Tall", {-8, 1, -5});
    agent.stoppingDistance = 2;
    agent.baseOffset = 1;
    tw.Step();
    EXPECT_NEAR(agent.GetTransform().Position().y, 1, 0.15f);
    ASSERT_TRUE(agent.SetDestination({8, 0, -5}));
    EXPECT_NEAR(agent.NextPosition().y, 1, 0.15f);
    RunUntilArrived(agent, 10, [] {});
    EXPECT_FALSE(agent.HasPath());
    const float left = Flat(agent.GetTransform().Position(), {8, 0, -5});
    EXPECT_GT(left, 1.5f);
    EXPECT_LT(left, 2.1f);
    EXPECT_NEAR(agent.GetTransform().Position().y, 1, 0.15f);
}

TEST_F(NavAgentTest, DestroyedAgentLeavesTheCrowd) {
    NavAgent& gone = MakeAgent("Gone", {-8, 0, -5});
    NavAgent& stays = MakeAgent("Stays", {-8, 0, -7});
    tw.Step();
    gone.SetDestination({8, 0, -5});
    stays.SetDestination({8, 0, -7});
    tw.Step(5);
    tw.world.DestroyNow(gone.Owner());
    RunUntilArrived(stays, 10, [] {});
    EXPECT_LT(Flat(stays.GetTransform().Position(), {8, 0, -7}), 0.3f);
}

// From crowdedAgents agents on, every agent looks for neighbours within the narrower range, and back
// at the wider one when the crowd thins again.
TEST_F(NavAgentTest, ALargeCrowdLooksForNeighboursWithinTheNarrowerRange) {
    NavMeshSettings s;
    s.avoidanceRangeRadii = 6;
    s.crowdedAgents = 3;
    s.crowdedRangeRadii = 2;
    NavMesh& mesh = tw.world.Service<NavMesh>();
    mesh.SetSettings(s);
    mesh.Rebuild();
    NavAgent& a = MakeAgent("A", {-8, 0, -5});
    MakeAgent("B", {-8, 0, -7});
    auto range = [&] { return mesh.Crowd().Detour()->getAgent(a.CrowdIndex())->params.collisionQueryRange; };
    tw.Step(2);
    EXPECT_FLOAT_EQ(range(), a.radius * 6);
    NavAgent& c = MakeAgent("C", {-6, 0, -7});
    tw.Step(2);
    EXPECT_FLOAT_EQ(range(), a.radius * 2);
    c.SetEnabled(false);
    tw.Step(2);
    EXPECT_FLOAT_EQ(range(), a.radius * 6);
}

// From crowdedAgents agents on, the crowd steps every crowdedStepInterval frames over the time since
// its last step; in the frames between, the agents stay where the step left them while their objects
// move on at their velocity. A smaller crowd steps every frame.
TEST_F(NavAgentTest, ALargeCrowdStepsEveryFewFramesAndItsObjectsCoastInBetween) {
    NavMeshSettings s;
    s.crowdedAgents = 3;
    s.crowdedStepInterval = 2;
    NavMesh& mesh = tw.world.Service<NavMesh>();
    mesh.SetSettings(s);
    mesh.Rebuild();
    NavAgent& a = MakeAgent("A", {-8, 0, -5});
    MakeAgent("B", {-8, 0, -8});
    tw.Step();
    ASSERT_TRUE(a.SetDestination({8, 0, -5}));
    auto agentPosition = [&] {
        const float* p = mesh.Crowd().Detour()->getAgent(a.CrowdIndex())->npos;
        return Vec3(p[0], p[1], p[2]);
    };
    auto stepsIn = [&](int frames, bool checkCoasting) {
        int steps = 0;
        for (int i = 0; i < frames; ++i) {
            const Vec3 agentBefore = agentPosition(), objectBefore = a.GetTransform().Position();
            const Vec3 velocity = a.Velocity();
            tw.Step();
            const Vec3 object = a.GetTransform().Position();
            if (agentPosition() != agentBefore) {
                ++steps;
                EXPECT_LT(glm::length(object - agentPosition()), 1e-4f) << "a step puts the object on the agent";
            } else if (checkCoasting) {
                const Vec3 coasted = objectBefore + velocity * static_cast<float>(vxtest::TestWorld::kFrame);
                EXPECT_LT(glm::length(object - coasted), 1e-4f) << "frame " << i;
            }
        }
        return steps;
    };
    EXPECT_EQ(stepsIn(6, false), 6) << "two agents are not a crowd";
    MakeAgent("C", {-6, 0, -8});
    EXPECT_EQ(stepsIn(8, true), 4);
    RunUntilArrived(a, 10, [] {});
    EXPECT_LT(Flat(a.GetTransform().Position(), {8, 0, -5}), 0.3f);
}

// A destination in a closed yard cannot be reached: the path ends at the nearest reachable point.
// While the destination moves about inside the yard, that end slides along the outside of the yard's
// wall instead of the whole path being planned again each time; in full it is planned again only
// every replanInterval.
TEST_F(NavAgentTest, DestinationOutOfReachIsFollowedWithoutPlanningAgainEachTimeItMoves) {
    navtest::AddBox(tw.world, "YardNorth", {6, 1, -3}, {7, 2, 0.6f});
    navtest::AddBox(tw.world, "YardSouth", {6, 1, -9}, {7, 2, 0.6f});
    navtest::AddBox(tw.world, "YardWest", {3, 1, -6}, {0.6f, 2, 7});
    navtest::AddBox(tw.world, "YardEast", {9, 1, -6}, {0.6f, 2, 7});
    NavMesh& mesh = tw.world.Service<NavMesh>();
    mesh.Rebuild();
    NavAgent& agent = MakeAgent("Chaser", {-8, 0, -6});
    tw.Step();
    ASSERT_TRUE(agent.SetDestination({6, 0, -6}));
    ASSERT_TRUE(agent.HasPath());
    const int planned = agent.PlanCount();
    const float interval = mesh.Settings().replanInterval;
    const int frames = static_cast<int>(interval / vxtest::TestWorld::kFrame) - 2;
    for (int i = 0; i < frames; ++i) {
        agent.SetDestination({6, 0, -6 + 2.f * static_cast<float>(i) / static_cast<float>(frames)});
        tw.Step();
    }
    EXPECT_EQ(agent.PlanCount(), planned) << "the path's end slid with the destination";
    tw.Step(5);
    agent.SetDestination({6, 0, -4});
    EXPECT_EQ(agent.PlanCount(), planned + 1) << "a full plan once the interval is over";
    RunUntilArrived(agent, 15, [] {});
    const Vec3 p = agent.GetTransform().Position();
    EXPECT_NEAR(p.x, 6.f, 0.5f) << "outside the yard's north wall, the nearest it can get";
    EXPECT_NEAR(p.z, -2.2f, 0.7f);
}

TEST(NavAgentFieldsTest, SceneFieldsAreReadByName) {
    const engine::TypeInfo* type = engine::TypeRegistry::Find("NavAgent");
    ASSERT_NE(type, nullptr);
    NavAgent agent;
    nlohmann::json fields = {{"speed", 6.5},        {"acceleration", 20},  {"angularSpeed", 360},
                             {"radius", 0.8},       {"height", 1.5},       {"baseOffset", 1},
                             {"stoppingDistance", 2}, {"updatePosition", false}, {"updateRotation", false},
                             {"obstacleAvoidance", false}};
    engine::TypeRegistry::ReadFields(*type, engine::TypeRegistry::AsType(*type, agent), fields, {});
    EXPECT_FLOAT_EQ(agent.speed, 6.5f);
    EXPECT_FLOAT_EQ(agent.acceleration, 20);
    EXPECT_FLOAT_EQ(agent.angularSpeed, 360);
    EXPECT_FLOAT_EQ(agent.radius, 0.8f);
    EXPECT_FLOAT_EQ(agent.height, 1.5f);
    EXPECT_FLOAT_EQ(agent.baseOffset, 1);
    EXPECT_FLOAT_EQ(agent.stoppingDistance, 2);
    EXPECT_FALSE(agent.updatePosition);
    EXPECT_FALSE(agent.updateRotation);
    EXPECT_FALSE(agent.obstacleAvoidance);
}
