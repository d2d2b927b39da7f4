#include "engine/navigation/nav_crowd.h"

#include <algorithm>

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include "engine/core/transform.h"
#include "engine/navigation/nav_agent.h"

namespace engine::navigation {

namespace {

constexpr int kQueryNodes = 4096;

/// Avoidance sampling as the settings ask; the weights keep the crowd's usual balance between keeping
/// the desired velocity, the current one and a side preference.
dtObstacleAvoidanceParams AvoidanceParams(const NavMeshSettings& s) {
    dtObstacleAvoidanceParams p{};
    p.velBias = 0.4f;
    p.weightDesVel = 2.0f;
    p.weightCurVel = 0.75f;
    p.weightSide = 0.75f;
    p.weightToi = 2.5f;
    p.horizTime = 2.5f;
    p.gridSize = 33;
    p.adaptiveDivs = static_cast<unsigned char>(std::clamp(s.avoidanceDivisions, 1, DT_MAX_PATTERN_DIVS));
    p.adaptiveRings = static_cast<unsigned char>(std::clamp(s.avoidanceRings, 1, DT_MAX_PATTERN_RINGS));
    p.adaptiveDepth = static_cast<unsigned char>(std::clamp(s.avoidanceDepth, 1, 5));
    return p;
}

void PrefetchTransform(const Transform* t) {
    for (std::size_t at = 0; at < sizeof(Transform); at += 64)
        __builtin_prefetch(reinterpret_cast<const char*>(t) + at);
}

}  // namespace

// Moving an agent's object marks every transform below it changed: for a crowd of rigged characters,
// thousands of transforms scattered in memory, each reached through its parent's child list, so the
// marking waited on one load after another. Asked for one level of every agent's hierarchy at a
// time instead, the loads of all the agents overlap, and the marking then finds them at hand.
void NavCrowd::PrefetchMovedHierarchies() {
    _level.clear();
    for (NavAgent* agent : _agents)
        if (agent->CrowdIndex() >= 0 && agent->updatePosition) _level.push_back(&agent->GetTransform());
    while (!_level.empty()) {
        for (const Transform* t : _level) PrefetchTransform(t);
        for (const Transform* t : _level)
            if (!t->Children().empty()) __builtin_prefetch(t->Children().data());
        _nextLevel.clear();
        for (const Transform* t : _level)
            _nextLevel.insert(_nextLevel.end(), t->Children().begin(), t->Children().end());
        _level.swap(_nextLevel);
    }
}

NavCrowd::~NavCrowd() {
    for (NavAgent* agent : _agents) agent->Unplace();
}

void NavCrowd::Reset(dtNavMesh* mesh, const NavMeshSettings& settings) {
    for (NavAgent* agent : _agents) agent->Unplace();
    _crowd.reset();
    _query.reset();
    if (!mesh) return;
    detail::CrowdPtr crowd(dtAllocCrowd());
    detail::NavQueryPtr query(dtAllocNavMeshQuery());
    if (!crowd || !crowd->init(settings.maxAgents, settings.maxAgentRadius, mesh)) return;
    if (!query || dtStatusFailed(query->init(mesh, kQueryNodes))) return;
    dtQueryFilter* filter = crowd->getEditableFilter(0);
    filter->setIncludeFlags(detail::kWalkFlag);
    filter->setExcludeFlags(0);
    const dtObstacleAvoidanceParams avoidance = AvoidanceParams(settings);
    _shortcutInterval = std::max(1, settings.pathShortcutInterval);
    _crowdedAgents = settings.crowdedAgents;
    _crowdedStepInterval = std::max(1, settings.crowdedStepInterval);
    _framesSinceStep = 0;
    _timeSinceStep = 0;
    crowd->setObstacleAvoidanceParams(0, &avoidance);
    _crowd = std::move(crowd);
    _query = std::move(query);
}

void NavCrowd::Add(NavAgent& agent) {
    if (std::find(_agents.begin(), _agents.end(), &agent) == _agents.end()) _agents.push_back(&agent);
}

void NavCrowd::Remove(NavAgent& agent) {
    auto it = std::find(_agents.begin(), _agents.end(), &agent);
    if (it == _agents.end()) return;
    if (_crowd && agent.CrowdIndex() >= 0) _crowd->removeAgent(agent.CrowdIndex());
    agent.Unplace();
    _agents.erase(it);
}

void NavCrowd::PlaceWaiting() {
    if (!_crowd) return;
    for (NavAgent* agent : _agents)
        if (agent->CrowdIndex() < 0) agent->Place();
}

void NavCrowd::Update(float deltaTime) {
    if (!_crowd) return;
    const bool crowded = _crowdedAgents > 0 && AgentCount() >= _crowdedAgents;
    _timeSinceStep += deltaTime;
    if (crowded && ++_framesSinceStep < _crowdedStepInterval) {
        PrefetchMovedHierarchies();
        for (NavAgent* agent : _agents)
            if (agent->CrowdIndex() >= 0) agent->Coast(deltaTime);
        return;
    }
    const float sinceStep = _timeSinceStep;
    _timeSinceStep = 0;
    _framesSinceStep = 0;
    Step(sinceStep, crowded);
}

void NavCrowd::Step(float deltaTime, bool crowded) {
    // Agents take turns shortening their paths by sight, a share of them each step.
    ++_frame;
    for (NavAgent* agent : _agents)
        if (agent->CrowdIndex() >= 0)
            agent->BeforeCrowdUpdate((_frame + static_cast<unsigned>(agent->CrowdIndex())) % _shortcutInterval == 0,
                                     crowded);
    if (deltaTime > 0) _crowd->update(deltaTime, nullptr);
    PrefetchMovedHierarchies();
    for (NavAgent* agent : _agents)
        if (agent->CrowdIndex() >= 0) agent->AfterCrowdUpdate(deltaTime);
}

}  // namespace engine::navigation
