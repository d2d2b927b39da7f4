#include "engine/navigation/nav_agent.h"

#include <algorithm>
#include <cmath>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_crowd.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nearest_poly.h"

ENGINE_TYPE(engine::navigation::NavAgent, "NavAgent") {
    using engine::navigation::NavAgent;
    t.Field("speed", &NavAgent::speed);
    t.Field("acceleration", &NavAgent::acceleration);
    t.Field("angularSpeed", &NavAgent::angularSpeed);
    t.Field("radius", &NavAgent::radius);
    t.Field("height", &NavAgent::height);
    t.Field("baseOffset", &NavAgent::baseOffset);
    t.Field("stoppingDistance", &NavAgent::stoppingDistance);
    t.Field("updatePosition", &NavAgent::updatePosition);
    t.Field("updateRotation", &NavAgent::updateRotation);
    t.Field("obstacleAvoidance", &NavAgent::obstacleAvoidance);
    t.Operation("ResetPath", &NavAgent::ResetPath);
}

namespace engine::navigation {

namespace {

/// Closer than this to the end of its path an agent with no stopping distance has arrived. The crowd
/// slows agents down near the end, so they would otherwise creep toward it for a long while.
constexpr float kArriveDistance = 0.05f;
constexpr float kMinSize = 0.05f;
/// [Unit: wu] Half width of the first, narrow search for a destination's polygon: destinations mostly lie
/// on the mesh.
constexpr float kNarrowSearch = 1.f;

Vec3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

}  // namespace

// --- lifecycle -----------------------------------------------------------------------------------

void NavAgent::OnEnabled() {
    _mesh = &GetWorld().Service<NavMesh>();
    _lastObjectPosition = GetTransform().Position();
    _mesh->AddAgent(*this);
}

void NavAgent::OnDisabled() {
    if (_mesh) _mesh->RemoveAgent(*this);
    _hasPath = false;
    _destinationRequested = false;
}

void NavAgent::OnDestroyed() { OnDisabled(); }

dtCrowdAgent* NavAgent::Agent() const {
    if (!_mesh || _crowdIndex < 0 || !_mesh->Crowd().Detour()) return nullptr;
    return _mesh->Crowd().Detour()->getEditableAgent(_crowdIndex);
}

Vec3 NavAgent::AgentPositionFromObject() const { return GetTransform().Position() - Vec3(0, baseOffset, 0); }

// --- placement -----------------------------------------------------------------------------------

namespace {

dtCrowdAgentParams MakeParams(const NavAgent& a, bool stopped, const NavMeshSettings& s, bool shortcutPath = true,
                              bool crowded = false) {
    dtCrowdAgentParams p{};
    p.radius = std::max(a.radius, kMinSize);
    p.height = std::max(a.height, kMinSize);
    p.maxAcceleration = std::max(a.acceleration, 0.f);
    p.maxSpeed = stopped ? 0.f : std::max(a.speed, 0.f);
    p.collisionQueryRange = p.radius * std::max(crowded ? s.crowdedRangeRadii : s.avoidanceRangeRadii, 1.f);
    p.pathOptimizationRange = p.radius * 30;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | (shortcutPath ? DT_CROWD_OPTIMIZE_VIS : 0) | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_SEPARATION |
                    (a.obstacleAvoidance ? DT_CROWD_OBSTACLE_AVOIDANCE : 0);
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.separationWeight = 2.0f;
    p.userData = const_cast<NavAgent*>(&a);
    return p;
}

}  // namespace

void NavAgent::Place() {
    dtCrowd* crowd = _mesh ? _mesh->Crowd().Detour() : nullptr;
    if (!crowd) return;
    dtNavMeshQuery* query = _mesh->Crowd().Query();
    const dtQueryFilter* filter = crowd->getFilter(0);
    const NavMeshSettings& s = _mesh->Settings();
    const std::string& name = Owner().Name();

    if (!_placementWarned && (radius <= 0 || height <= 0)) {
        Log::Warning(fmt::format("NavAgent on \"{}\": radius and height must be above 0; using {}", name, kMinSize));
        _placementWarned = true;
    }

    const Vec3 from = AgentPositionFromObject();
    const float start[3] = {from.x, from.y, from.z};
    const float reach = std::max(radius, s.agentRadius) * 2 + s.cellSize;
    const float nearExtents[3] = {reach, s.agentHeight, reach};
    dtPolyRef ref = 0;
    float nearest[3];
    query->findNearestPoly(start, nearExtents, filter, &ref, nearest);
    if (!ref) {
        // Off the mesh: the nearest point anywhere, so a misplaced agent still joins the game.
        const Vec3 span = glm::max(glm::abs(from - _mesh->BoundsMin()), glm::abs(from - _mesh->BoundsMax())) + Vec3(1);
        const float anywhere[3] = {span.x, span.y, span.z};
        query->findNearestPoly(start, anywhere, filter, &ref, nearest);
        if (!ref) return;
        Log::Warning(fmt::format("NavAgent on \"{}\" is off the navigation mesh; placed at the nearest point ({:.2f}, {:.2f}, {:.2f})",
                                 name, nearest[0], nearest[1], nearest[2]));
    }
    const dtCrowdAgentParams params = MakeParams(*this, _stopped, s);
    const int index = crowd->addAgent(nearest, &params);
    if (index < 0) {
        if (!_placementWarned)
            Log::Warning(fmt::format("NavAgent on \"{}\": the crowd is full ({} agents); it waits for a free place",
                                     name, s.maxAgents));
        _placementWarned = true;
        return;
    }
    _crowdIndex = index;
    if (updatePosition) GetTransform().SetPosition(ToVec(nearest) + Vec3(0, baseOffset, 0));
    _lastObjectPosition = GetTransform().Position();
    _sincePlan = 0;
    if (_destinationRequested || _hasPath) {
        _destinationRequested = false;
        Plan();
    }
}

// --- planning ------------------------------------------------------------------------------------

bool NavAgent::SetDestination(Vec3 target) {
    if (!IsActiveAndEnabled() || !_mesh) return false;
    _destination = target;
    if (_crowdIndex < 0) {
        _destinationRequested = true;
        return true;
    }
    if (_hasPath && FollowMovedTarget()) return true;
    return Plan();
}

bool NavAgent::FollowMovedTarget() {
    dtCrowdAgent* ag = Agent();
    if (!ag || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return false;
    if (!ag->partial && dtVdist(ag->targetPos, &_destination.x) < 1e-4f) return true;
    dtNavMeshQuery* query = _mesh->Crowd().Query();
    const dtQueryFilter* filter = _mesh->Crowd().Detour()->getFilter(0);
    const float search = _mesh->Settings().destinationSearch;
    const float extents[3] = {search, _mesh->Settings().agentHeight, search};
    dtPolyRef ref = 0;
    float target[3];
    detail::FindNearestPoly(*query, &_destination.x, extents, filter, &ref, target, kNarrowSearch);
    if (!ref) return false;
    // Slide the end of the corridor over the mesh; a wall in the way means a real plan is needed.
    // A path that cannot reach its destination (it is on a part of the mesh cut off from the agent,
    // say a car parked in a closed yard) ends at the reachable point nearest it: sliding that end
    // toward the moved destination, as far as the mesh lets it, keeps it so until the next full plan.
    // Planned in full each time instead, a crowd chasing something out of reach would plan every
    // agent's path again each time the target moved.
    ag->corridor.moveTargetPosition(target, query, filter);
    if (!ag->partial && dtVdist(ag->corridor.getTarget(), target) > 0.01f) return false;
    dtVcopy(ag->targetPos, ag->partial ? ag->corridor.getTarget() : target);
    ag->targetRef = ag->corridor.getLastPoly();
    _destination = ToVec(target);
    _targetMovedSincePlan = true;
    return true;
}

bool NavAgent::Plan() {
    dtCrowdAgent* ag = Agent();
    if (!ag) return false;
    ++_planCount;
    dtCrowd* crowd = _mesh->Crowd().Detour();
    dtNavMeshQuery* query = _mesh->Crowd().Query();
    const dtQueryFilter* filter = crowd->getFilter(0);
    const float search = _mesh->Settings().destinationSearch;
    const float extents[3] = {search, _mesh->Settings().agentHeight, search};

    _hasPath = false;
    _sincePlan = 0;
    _targetMovedSincePlan = false;
    dtPolyRef targetRef = 0;
    float target[3];
    detail::FindNearestPoly(*query, &_destination.x, extents, filter, &targetRef, target, kNarrowSearch);
    dtPolyRef path[NavCrowd::kMaxPath];
    int count = 0;
    if (targetRef)
        query->findPath(ag->corridor.getFirstPoly(), targetRef, ag->npos, target, filter, path, &count, NavCrowd::kMaxPath);
    if (count == 0) {
        crowd->resetMoveTarget(_crowdIndex);
        return false;
    }
    _destination = ToVec(target);
    float end[3];
    dtVcopy(end, target);
    if (path[count - 1] != targetRef) {
        // Unreachable: the path ends at the reachable point nearest the destination.
        query->closestPointOnPoly(path[count - 1], target, end, nullptr);
    }
    // Hand the finished path to the crowd as if its own planner had produced it.
    ag->corridor.setCorridor(end, path, count);
    ag->boundary.reset();
    ag->partial = path[count - 1] != targetRef;
    ag->targetRef = path[count - 1];
    dtVcopy(ag->targetPos, end);
    ag->targetPathqRef = DT_PATHQ_INVALID;
    ag->targetReplan = false;
    ag->targetReplanTime = 0;
    ag->targetState = DT_CROWDAGENT_TARGET_VALID;
    _hasPath = true;
    return true;
}

void NavAgent::ResetPath() {
    _hasPath = false;
    _destinationRequested = false;
    if (_crowdIndex >= 0 && _mesh && _mesh->Crowd().Detour()) _mesh->Crowd().Detour()->resetMoveTarget(_crowdIndex);
}

bool NavAgent::Warp(Vec3 position) {
    if (!IsActiveAndEnabled() || !_mesh) return false;
    dtCrowdAgent* ag = Agent();
    if (!ag) {
        // Not placed yet: it will be placed where its object stands.
        GetTransform().SetPosition(position);
        _lastObjectPosition = position;
        return true;
    }
    const NavMeshSettings& s = _mesh->Settings();
    const float reach = std::max(radius, s.agentRadius) * 2 + s.cellSize;
    const float extents[3] = {reach, s.agentHeight, reach};
    const Vec3 from = position - Vec3(0, baseOffset, 0);
    dtPolyRef ref = 0;
    float nearest[3];
    detail::FindNearestPoly(*_mesh->Crowd().Query(), &from.x, extents, _mesh->Crowd().Detour()->getFilter(0), &ref,
                            nearest, kNarrowSearch);
    if (!ref) return false;
    ag->corridor.reset(ref, nearest);
    ag->boundary.reset();
    dtVcopy(ag->npos, nearest);
    dtVset(ag->vel, 0, 0, 0);
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    ag->ncorners = 0;
    if (updatePosition) GetTransform().SetPosition(ToVec(nearest) + Vec3(0, baseOffset, 0));
    _lastObjectPosition = GetTransform().Position();
    if (_hasPath) Plan();
    return true;
}

// --- reading -------------------------------------------------------------------------------------

Vec3 NavAgent::Velocity() const {
    const dtCrowdAgent* ag = Agent();
    return ag ? ToVec(ag->vel) : Vec3(0);
}

Vec3 NavAgent::DesiredVelocity() const {
    const dtCrowdAgent* ag = Agent();
    return ag ? ToVec(ag->dvel) : Vec3(0);
}

Vec3 NavAgent::NextPosition() const {
    const dtCrowdAgent* ag = Agent();
    return ag ? ToVec(ag->npos) + Vec3(0, baseOffset, 0) : GetTransform().Position();
}

bool NavAgent::HasPath() const { return _hasPath && _crowdIndex >= 0; }

float NavAgent::RemainingDistance() const {
    const dtCrowdAgent* ag = Agent();
    if (!ag || !_hasPath) return 0;
    static constexpr int kMaxCorners = 64;
    float corners[kMaxCorners * 3];
    int count = 0;
    _mesh->Crowd().Query()->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(),
                                             ag->corridor.getPathCount(), corners, nullptr, nullptr, &count,
                                             kMaxCorners);
    float distance = 0;
    const float* from = ag->npos;
    for (int i = 0; i < count; ++i) {
        distance += dtVdist(from, &corners[i * 3]);
        from = &corners[i * 3];
    }
    return distance;
}

// --- the frame -----------------------------------------------------------------------------------

void NavAgent::BeforeCrowdUpdate(bool shortcutPath, bool crowded) {
    dtCrowdAgent* ag = Agent();
    if (!ag) return;
    const dtCrowdAgentParams params = MakeParams(*this, _stopped, _mesh->Settings(), shortcutPath, crowded);
    _mesh->Crowd().Detour()->updateAgentParameters(_crowdIndex, &params);
    // Untouched since the agent wrote it last frame: nothing to read back (the common case).
    const Transform& transform = GetTransform();
    if (updatePosition && transform.Version() == _writtenVersion) return;
    const Vec3 objectPosition = transform.Position();
    // A planning-only agent starts every step from its object; a moving one only when the game moved it.
    if (!updatePosition || glm::length(objectPosition - _lastObjectPosition) > 1e-4f)
        SyncPosition(objectPosition - Vec3(0, baseOffset, 0));
    _lastObjectPosition = objectPosition;
}

void NavAgent::SyncPosition(Vec3 position) {
    dtCrowdAgent* ag = Agent();
    dtNavMeshQuery* query = _mesh->Crowd().Query();
    const dtQueryFilter* filter = _mesh->Crowd().Detour()->getFilter(0);
    ag->corridor.movePosition(&position.x, query, filter);
    dtVcopy(ag->npos, ag->corridor.getPos());
    const float tolerance = std::max(radius, kMinSize);
    if (dtVdist2D(ag->npos, &position.x) <= tolerance) return;
    // Sliding over the mesh did not get there (a teleport, or a wall between): stand at the mesh point
    // nearest the object instead, unless that is where the slide ended anyway (the object is off the
    // mesh's edge, as a car pressed against a wall is).
    const NavMeshSettings& s = _mesh->Settings();
    const float extents[3] = {s.destinationSearch, s.agentHeight, s.destinationSearch};
    dtPolyRef ref = 0;
    float nearest[3];
    detail::FindNearestPoly(*query, &position.x, extents, filter, &ref, nearest, kNarrowSearch);
    if (!ref || dtVdist2D(nearest, ag->npos) <= tolerance) return;
    ag->corridor.reset(ref, nearest);
    ag->boundary.reset();
    dtVcopy(ag->npos, nearest);
    if (_hasPath) Plan();
}

void NavAgent::AfterCrowdUpdate(float deltaTime) {
    dtCrowdAgent* ag = Agent();
    if (!ag) return;
    _sincePlan += deltaTime;
    if (_hasPath && deltaTime > 0) {
        if (ag->targetState == DT_CROWDAGENT_TARGET_NONE || ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
            _hasPath = false;
        } else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            float ahead = 0;
            const float* from = ag->npos;
            for (int i = 0; i < ag->ncorners; ++i) {
                ahead += dtVdist(from, &ag->cornerVerts[i * 3]);
                from = &ag->cornerVerts[i * 3];
            }
            const bool endInSight = ag->ncorners == 0 || (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
            if (endInSight && ahead <= std::max(stoppingDistance, kArriveDistance)) {
                _mesh->Crowd().Detour()->resetMoveTarget(_crowdIndex);
                _hasPath = false;
            } else if (_targetMovedSincePlan && _sincePlan >= _mesh->Settings().replanInterval) {
                // A destination that keeps moving is followed cheaply along the mesh; this often the
                // path is planned in full again so it stays the shortest.
                Plan();
            }
        }
    }
    WriteObject(deltaTime, ToVec(ag->npos) + Vec3(0, baseOffset, 0));
}

void NavAgent::Coast(float deltaTime) {
    const dtCrowdAgent* ag = Agent();
    if (!ag || deltaTime <= 0 || (!updatePosition && !updateRotation)) return;
    // Moved by the game since the agent last wrote it: left there for the next step to start from.
    if (updatePosition && GetTransform().Version() != _writtenVersion) return;
    WriteObject(deltaTime, _lastObjectPosition + ToVec(ag->vel) * deltaTime);
}

void NavAgent::WriteObject(float deltaTime, Vec3 position) {
    const dtCrowdAgent* ag = Agent();
    Transform& transform = GetTransform();
    bool turn = false;
    Quat rotation{1, 0, 0, 0};
    if (updateRotation && deltaTime > 0) {
        const Vec3 flat(ag->vel[0], 0, ag->vel[2]);
        if (glm::length(flat) > 0.05f) {
            const Quat goal = math::LookRotation(glm::normalize(flat));
            rotation = math::RotateTowards(transform.Rotation(), goal, angularSpeed * deltaTime);
            turn = true;
        }
    }
    if (updatePosition) {
        // What was written is what the next frame compares with (a world position read back through
        // the parents differs by rounding only, far below the move threshold).
        _lastObjectPosition = position;
        if (turn)
            transform.SetPositionAndRotation(_lastObjectPosition, rotation);
        else
            transform.SetPosition(_lastObjectPosition);
        _writtenVersion = transform.Version();
    } else if (turn) {
        transform.SetRotation(rotation);
    }
}

}  // namespace engine::navigation
