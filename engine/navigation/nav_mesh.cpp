/*
 * Owns the Detour mesh with its query and crowd, and decides when they are rebuilt. Build collects
 * the static geometry, has a mesh made from it, then sets up the query and the crowd on the
 * result. A scene load builds at once, while an unload or Rebuild just sets a dirty flag that
 * EnsureBuilt acts on before the next sample, path or frame with agents. Query and crowd refer to
 * the mesh, so both are let go before it is replaced or freed.
 */
#include "engine/navigation/nav_mesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/navigation/nav_agent.h"
#include "engine/navigation/nav_crowd.h"
#include "engine/navigation/nav_geometry.h"
#include "engine/navigation/nav_mesh_builder.h"
#include "engine/navigation/nearest_poly.h"
#include "engine/scene/scene_manager.h"

namespace engine::navigation {

namespace {
constexpr int kQueryNodes = 2048;
// Limits both the polygons and the corners of one path in CalculatePath, whose buffers live on the
// stack.
constexpr int kMaxCorners = 256;
/// [Unit: wu] Half width of SamplePosition's first, narrow search (points sampled are mostly near the
/// mesh's edge).
constexpr float kNearSearch = 4.f;
}  // namespace

NavMesh::NavMesh(World& world)
    : _world(world),
      _settings(NavMeshSettings::LoadProject()),
      _filter(std::make_unique<dtQueryFilter>()),
      _crowd(std::make_unique<NavCrowd>()) {
    // The builder sets this same flag on walkable polygons; queries using the filter skip polygons
    // without it.
    _filter->setIncludeFlags(detail::kWalkFlag);
    _filter->setExcludeFlags(0);
    // The crowd moves after every OnFrame (so this frame's destinations count) and before OnAfterFrame.
    _frameConnection = world.TweenPhase.Connect([this] { UpdateAgents(_world.GetTime().DeltaTime()); });
    auto& scenes = world.Service<SceneManager>();
    _loadedConnection = scenes.SceneLoaded.Connect([this](Scene*) { Build(); });
    _unloadingConnection = scenes.SceneUnloading.Connect([this](Scene*) { Rebuild(); });
}

NavMesh::~NavMesh() {
    // Agents outlive nothing here (scenes go before services), but drop crowd slots before the mesh.
    _crowd.reset();
    _query.reset();
    _mesh.reset();
}

bool NavMesh::Build() {
    // Both flags change before any work, so a failed build is not tried again each frame. It takes
    // a Rebuild, a scene event or a direct call to run another.
    _dirty = false;
    _built = true;
    NavGeometry geometry = NavGeometry::Collect(_world);
    geometry.Finish(_settings.agentMaxClimb, _settings.cellHeight);
    _boundsMin = geometry.BoundsMin();
    _boundsMax = geometry.BoundsMax();
    std::string error;
    detail::NavMeshPtr mesh = NavMeshBuilder(_settings).Build(geometry, error);

    // The old mesh is freed by the assignment below, so the crowd and the query must drop it
    // first.
    _crowd->Reset(nullptr, _settings);
    _query.reset();
    _mesh = std::move(mesh);
    if (!_mesh) {
        Log::Info(fmt::format("Navigation mesh not built: {}", error));
        return false;
    }
    _query.reset(dtAllocNavMeshQuery());
    if (!_query || dtStatusFailed(_query->init(_mesh.get(), kQueryNodes))) {
        Log::Error("Navigation mesh: could not set up its query");
        _query.reset();
        _mesh.reset();
        return false;
    }
    _crowd->Reset(_mesh.get(), _settings);
    // Agents are placed before Built is raised, so listeners find the crowd already set up on the
    // new mesh.
    _crowd->PlaceWaiting();
    Built.Raise();
    return true;
}

bool NavMesh::IsBuilt() const { return _mesh && PolygonCount() > 0; }

void NavMesh::EnsureBuilt() {
    if (_dirty || !_built) Build();
}

const dtQueryFilter& NavMesh::Filter() const { return *_filter; }

int NavMesh::PolygonCount() const {
    if (!_mesh) return 0;
    const dtNavMesh& mesh = *_mesh;
    int count = 0;
    for (int i = 0; i < mesh.getMaxTiles(); ++i) {
        const dtMeshTile* tile = mesh.getTile(i);
        // Unused tile slots have no header and hold no polygons.
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p)
            if (tile->polys[p].flags & detail::kWalkFlag) ++count;
    }
    return count;
}

int NavMesh::AgentCount() const { return _crowd->AgentCount(); }

bool NavMesh::SamplePosition(Vec3 point, NavMeshHit& hit, float maxDistance) {
    hit = NavMeshHit{};
    EnsureBuilt();
    // Written as a negated comparison so that NaN is refused as well as zero and negative
    // distances.
    if (!_query || !(maxDistance > 0)) return false;
    const float centre[3] = {point.x, point.y, point.z};
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(detail::FindNearestPoly(*_query, centre, extents, _filter.get(), &ref, nearest, kNearSearch)) ||
        !ref)
        return false;
    Vec3 position(nearest[0], nearest[1], nearest[2]);
    float distance = glm::length(position - point);
    // The search box reaches further at its corners than along its axes: with maxDistance 2, a
    // point offset by 1.5 on each axis lies inside the box but about 2.6 away.
    if (distance > maxDistance) return false;
    hit = {true, position, distance};
    return true;
}

bool NavMesh::CalculatePath(Vec3 from, Vec3 to, std::vector<Vec3>& corners) {
    corners.clear();
    EnsureBuilt();
    if (!_query) return false;
    const float extents[3] = {_settings.agentRadius * 2 + _settings.cellSize, _settings.agentHeight,
                              _settings.agentRadius * 2 + _settings.cellSize};
    const float start[3] = {from.x, from.y, from.z};
    const float end[3] = {to.x, to.y, to.z};
    dtPolyRef startRef = 0, endRef = 0;
    float startPos[3], endPos[3];
    // The statuses are not looked at; a reference still zero means that no polygon was found near
    // that end.
    _query->findNearestPoly(start, extents, _filter.get(), &startRef, startPos);
    _query->findNearestPoly(end, extents, _filter.get(), &endRef, endPos);
    if (!startRef || !endRef) return false;
    dtPolyRef path[kMaxCorners];
    int count = 0;
    _query->findPath(startRef, endRef, startPos, endPos, _filter.get(), path, &count, kMaxCorners);
    if (count == 0) return false;
    // A path that stops in another polygon is a partial one. The end is then moved onto that last
    // polygon, so the corners stay on the mesh.
    if (path[count - 1] != endRef) _query->closestPointOnPoly(path[count - 1], endPos, endPos, nullptr);
    float straight[kMaxCorners * 3];
    int cornerCount = 0;
    _query->findStraightPath(startPos, endPos, path, count, straight, nullptr, nullptr, &cornerCount, kMaxCorners);
    for (int i = 0; i < cornerCount; ++i) corners.emplace_back(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]);
    return !corners.empty();
}

void NavMesh::UpdateAgents(float deltaTime) {
    // Without agents a pending rebuild is left for later, so an unused mesh costs nothing per
    // frame.
    if (_crowd->AgentCount() == 0) return;
    EnsureBuilt();
    // Agents added since the last build have no place yet; they need one before the step.
    _crowd->PlaceWaiting();
    _crowd->Update(deltaTime);
}

void NavMesh::AddAgent(NavAgent& agent) { _crowd->Add(agent); }

void NavMesh::RemoveAgent(NavAgent& agent) { _crowd->Remove(agent); }

}  // namespace engine::navigation
