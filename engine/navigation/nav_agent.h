#pragma once
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

struct dtCrowdAgent;

namespace engine::navigation {

class NavMesh;

/// A character that finds its way over the world's navigation mesh. While enabled it is one agent of
/// the mesh's crowd: it plans a path to its destination, steers around walls and other agents, and
/// (with updatePosition / updateRotation) moves and turns its object once a frame. With updatePosition
/// off it only plans: its object stays where the game puts it, the agent starts each frame from the
/// object's position, and Velocity / NextPosition say where it would go. Disabled, it leaves the
/// crowd and leaves its object where it is.
class NavAgent : public Component {
public:
    // --- scene fields ----------------------------------------------------------------------------
    float speed = 3.5f;            ///< top speed [Unit: wu/s] [Limits: >= 0]
    float acceleration = 8.0f;     ///< [Unit: wu/s²] [Limits: >= 0]
    float angularSpeed = 120.0f;   ///< turn rate when turning the object [Unit: degrees/s]
    float radius = 0.5f;           ///< size for avoiding other agents [Unit: wu] [Limits: > 0]
    float height = 2.0f;           ///< [Unit: wu] [Limits: > 0]
    float baseOffset = 0.0f;       ///< object pivot height above the mesh [Unit: wu]
    float stoppingDistance = 0.0f; ///< arrives this far from the destination [Unit: wu] [Limits: >= 0]
    bool updatePosition = true;    ///< the agent moves its object
    bool updateRotation = true;    ///< the agent turns its object toward its motion
    bool obstacleAvoidance = true; ///< steer around other agents (separation applies either way)

    // --- steering ----------------------------------------------------------------------------------
    /// Plans a path to the point of the mesh nearest `target` (a partial path ends at the reachable
    /// point nearest it). The path is ready at once: no pending state. False when the agent is
    /// disabled or the target is nowhere near the mesh. Called before the agent is first placed (the
    /// frame it is enabled) the request is kept and planned at placement.
    bool SetDestination(Vec3 target);
    /// The destination last set (on the mesh once planned).
    Vec3 Destination() const { return _destination; }
    /// Actual velocity [Unit: wu/s]; zero when off the crowd.
    Vec3 Velocity() const;
    /// Velocity the path asks for before avoidance and acceleration limits [Unit: wu/s].
    Vec3 DesiredVelocity() const;
    /// Where the crowd puts the agent after the last update (the object's position while off the crowd),
    /// with baseOffset added: the point to steer toward when the agent only plans.
    Vec3 NextPosition() const;
    /// A path is being followed: set, not yet arrived (within stoppingDistance), not reset.
    bool HasPath() const;
    /// Paths planned in full since the agent was made (what a re-plan costs; for tests and benchmarks).
    int PlanCount() const { return _planCount; }
    /// Paths are planned at once, so none is ever waiting; kept for code that asks.
    bool PathPending() const { return false; }
    /// Stopped agents slow down (at `acceleration`) and stand, keeping their path.
    bool IsStopped() const { return _stopped; }
    void SetStopped(bool stopped) { _stopped = stopped; }
    /// Length of the path still ahead [Unit: wu]; 0 without a path.
    float RemainingDistance() const;
    /// Drops the path; the agent slows to a stop.
    void ResetPath();
    /// Moves the agent (and, with updatePosition, its object) to the mesh point nearest `position`,
    /// keeping its destination. False when no mesh point is near.
    bool Warp(Vec3 position);
    /// The agent is in the crowd, standing on the mesh.
    bool IsOnNavMesh() const { return _crowdIndex >= 0; }

    // --- hooks -----------------------------------------------------------------------------------
    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

    // --- internal, for the crowd ----------------------------------------------------------------
    int CrowdIndex() const { return _crowdIndex; }
    /// Joins the crowd at the mesh point nearest the object (warning when that is not near).
    void Place();
    /// Forgets its crowd slot (the crowd was replaced); it is placed again.
    void Unplace() { _crowdIndex = -1; }
    /// Before the crowd moves: parameters, and the object's position when the game moved it.
    /// `shortcutPath`: this frame the crowd may shorten the agent's path along what it can see.
    /// `crowded`: the crowd is large enough for the narrower neighbour range (NavMeshSettings).
    void BeforeCrowdUpdate(bool shortcutPath = true, bool crowded = false);
    /// After the crowd moved: arrival, then the object's position and rotation.
    void AfterCrowdUpdate(float deltaTime);
    /// A frame between two crowd steps: the object (with updatePosition) moves on at the agent's
    /// velocity and turns toward it; the agent itself stays where the last step left it.
    void Coast(float deltaTime);

private:
    dtCrowdAgent* Agent() const;
    bool Plan();
    bool FollowMovedTarget();
    void SyncPosition(Vec3 position);
    Vec3 AgentPositionFromObject() const;
    void WriteObject(float deltaTime, Vec3 position);

    NavMesh* _mesh = nullptr;
    int _crowdIndex = -1;
    Vec3 _destination{0};
    bool _destinationRequested = false;  // a destination waits to be planned at placement
    bool _hasPath = false;
    bool _stopped = false;
    bool _placementWarned = false;
    Vec3 _lastObjectPosition{0};  // object position after the agent last wrote or read it
    std::uint64_t _writtenVersion = ~0ull;  // transform version right after the agent last moved it
    float _sincePlan = 0;          // seconds since the last full plan
    int _planCount = 0;
    bool _targetMovedSincePlan = false;
};

}  // namespace engine::navigation
