#pragma once
#include <vector>

#include "engine/navigation/detour_handles.h"
#include "engine/navigation/nav_mesh_settings.h"

namespace engine {
class Transform;
}

namespace engine::navigation {

class NavAgent;

/// The enabled agents and the DetourCrowd they move in. Internal to the module (NavMesh owns it).
class NavCrowd {
public:
    NavCrowd() = default;
    ~NavCrowd();

    /// A fresh crowd on `mesh` (none when null); every agent leaves its slot and is placed again.
    void Reset(dtNavMesh* mesh, const NavMeshSettings& settings);
    /// Adds an enabled agent; it is placed on the next PlaceWaiting.
    void Add(NavAgent& agent);
    /// Takes the agent out of the crowd (and out of the list).
    void Remove(NavAgent& agent);
    /// Places every agent not yet in the crowd (when there is a crowd).
    void PlaceWaiting();
    /// A frame of `deltaTime` seconds: one crowd step for every placed agent. A crowded crowd steps
    /// every crowdedStepInterval frames, over the time since its last step; in between, its agents
    /// coast (NavAgent::Coast).
    void Update(float deltaTime);

    dtCrowd* Detour() const { return _crowd.get(); }
    int AgentCount() const { return static_cast<int>(_agents.size()); }
    /// Query used by agents for their own path plans (the crowd's own is read-only).
    dtNavMeshQuery* Query() const { return _query.get(); }

    /// Longest path an agent keeps, in polygons.
    static constexpr int kMaxPath = 256;

private:
    void PrefetchMovedHierarchies();
    void Step(float deltaTime, bool crowded);

    detail::CrowdPtr _crowd;
    detail::NavQueryPtr _query;
    std::vector<NavAgent*> _agents;  // enabled agents in the order they were enabled
    unsigned _frame = 0;  // crowd steps so far
    unsigned _shortcutInterval = 1;
    int _crowdedAgents = 0;  // from this many agents on, the narrower neighbour range (0: never)
    int _crowdedStepInterval = 1;  // frames between two steps of a crowded crowd
    int _framesSinceStep = 0;
    float _timeSinceStep = 0;  // seconds of the frames since the last step
    std::vector<const Transform*> _level, _nextLevel;  // scratch of PrefetchMovedHierarchies
};

}  // namespace engine::navigation
