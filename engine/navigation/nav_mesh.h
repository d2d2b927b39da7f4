#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/navigation/detour_handles.h"
#include "engine/navigation/nav_mesh_settings.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace engine {
class World;
class Scene;
}  // namespace engine

namespace engine::navigation {

class NavAgent;
class NavCrowd;

/// Result of sampling the mesh.
struct NavMeshHit {
    bool hit = false;
    Vec3 position{0};     ///< nearest point on the mesh [Unit: wu]
    float distance = 0;   ///< from the sampled point to `position` [Unit: wu]
};

/// The world's navigation mesh (World::Service<NavMesh>()): built with Recast from the static solid
/// shapes of the loaded scenes (objects marked static whose shape sources answer solid), and the
/// DetourCrowd that moves every enabled NavAgent once a frame, after all OnFrame hooks, with the
/// frame's scaled delta. It builds itself when a scene has loaded; until a first build it builds on
/// first use.
class NavMesh {
public:
    explicit NavMesh(World& world);
    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    /// Builds now from the current static shapes, replacing the mesh. Agents are placed again at their
    /// positions and plan again toward their destinations. False (with a log line) when nothing is
    /// walkable; the mesh is then empty and agents wait for the next build.
    bool Build();
    /// Builds again at the next frame (safe from any hook, e.g. after moving static obstacles).
    void Rebuild() { _dirty = true; }
    /// A mesh with walkable polygons exists.
    bool IsBuilt() const;

    const NavMeshSettings& Settings() const { return _settings; }
    /// Takes effect at the next Build (or Rebuild).
    void SetSettings(const NavMeshSettings& settings) { _settings = settings; }

    /// Nearest point on the mesh within `maxDistance` of `point` (a box of that half size is searched,
    /// then the true distance is checked). [Unit: wu] [Limits: maxDistance > 0]
    bool SamplePosition(Vec3 point, NavMeshHit& hit, float maxDistance);
    /// Corners of the shortest walkable path from `from` to `to` (both snapped to the mesh within the
    /// agent's size), ending at the reachable point nearest `to`. False when an end is off the mesh.
    bool CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners);

    /// Box around the geometry of the last build [Unit: wu].
    Vec3 BoundsMin() const { return _boundsMin; }
    Vec3 BoundsMax() const { return _boundsMax; }
    /// Walkable polygons of the current mesh (0 before a build).
    int PolygonCount() const;
    /// Enabled agents (placed on the mesh or waiting to be).
    int AgentCount() const;
    /// Raised after every build that produced a mesh.
    Event<> Built;

    /// Moves the crowd by `deltaTime` seconds and applies it to the agents' objects. The frame loop calls
    /// it; benchmarks and tools may call it directly.
    void UpdateAgents(float deltaTime);

    // --- internal, for NavAgent and the crowd ----------------------------------------------------
    void AddAgent(NavAgent& agent);
    void RemoveAgent(NavAgent& agent);
    NavCrowd& Crowd() { return *_crowd; }
    /// Builds first when no build has happened yet (or a rebuild is pending).
    void EnsureBuilt();
    dtNavMesh* Detour() const { return _mesh.get(); }
    dtNavMeshQuery* Query() const { return _query.get(); }
    const dtQueryFilter& Filter() const;
    World& GetWorld() const { return _world; }

private:
    World& _world;
    NavMeshSettings _settings;
    detail::NavMeshPtr _mesh;
    detail::NavQueryPtr _query;
    std::unique_ptr<dtQueryFilter> _filter;
    std::unique_ptr<NavCrowd> _crowd;
    Vec3 _boundsMin{0}, _boundsMax{0};
    bool _dirty = true;
    bool _built = false;  // a build has run (even if it found nothing)
    ScopedConnection _frameConnection;
    ScopedConnection _loadedConnection;
    ScopedConnection _unloadingConnection;
};

}  // namespace engine::navigation
