#pragma once
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace engine::navigation {

/// How the navigation mesh is built and how many agents its crowd holds. Read from the "navigation"
/// member of assets/project.json; members left out keep the defaults below.
struct NavMeshSettings {
    // The agent the mesh is carved for (per-agent radius and height only steer avoidance).
    float agentRadius = 0.5f;     ///< [Unit: wu] [Limits: >= 0] walls and obstacles are kept this far away
    float agentHeight = 2.0f;     ///< [Unit: wu] [Limits: > 0] lowest ceiling that can be walked under
    float agentMaxClimb = 0.4f;   ///< [Unit: wu] [Limits: >= 0] highest step that can be walked up or down
    float agentMaxSlope = 45.0f;  ///< [Unit: degrees] [Limits: 0..90] steepest walkable ground

    // Voxel grid the geometry is rasterised into.
    float cellSize = 0.3f;    ///< [Unit: wu] [Limits: > 0] horizontal resolution
    float cellHeight = 0.2f;  ///< [Unit: wu] [Limits: > 0] vertical resolution
    /// Tile edge in cells; 0 builds one tile over the whole level. [Limits: 0 or 16..1024]
    int tileSize = 0;

    // Polygonisation.
    int regionMinSize = 8;           ///< [Unit: cells] isolated regions narrower than this are dropped
    int regionMergeSize = 20;        ///< [Unit: cells] regions smaller than this merge with neighbours
    float edgeMaxLength = 12.0f;     ///< [Unit: wu] longest polygon edge along walls (0: no limit)
    float edgeMaxError = 1.3f;       ///< [Unit: cells] how far simplified walls may stray from the voxels
    float detailSampleDistance = 6.0f;  ///< [Unit: cells] height detail sampling step (0: none)
    float detailSampleMaxError = 1.0f;  ///< [Unit: cell heights] height detail tolerance

    /// How far from the mesh a destination or a sampled agent position may lie and still be snapped
    /// onto it. [Unit: wu] [Limits: > 0]
    float destinationSearch = 5.0f;

    // The crowd.
    int maxAgents = 512;          ///< [Limits: 1..4096] agents that can be on the mesh at once
    float maxAgentRadius = 1.0f;  ///< [Unit: wu] largest agent radius the crowd expects

    // Steering cost per agent and frame (the crowd's largest costs with hundreds of agents).
    /// Velocity samples of obstacle avoidance: (divisions x rings + 1) per refinement level.
    int avoidanceDivisions = 5;  ///< [Limits: 1..32] directions per ring
    int avoidanceRings = 2;      ///< [Limits: 1..4] speeds per direction
    int avoidanceDepth = 1;      ///< [Limits: 1..5] refinement levels around the best sample
    /// Other agents and walls are avoided within this many agent radii. [Limits: 1..50]
    float avoidanceRangeRadii = 6.0f;
    /// From this many agents in the crowd on (0: never), they look for neighbours and walls only within
    /// `crowdedRangeRadii` agent radii: in a dense crowd the few nearest neighbours each agent keeps
    /// are that near anyway, and the wider search is much of the crowd's cost. [Limits: 0..4096]
    int crowdedAgents = 0;
    float crowdedRangeRadii = 4.0f;  ///< [Limits: 1..50]
    /// Frames between two steps of a crowd of at least `crowdedAgents` agents (1: every frame). A step
    /// covers the time since the last one; in the frames between, the agents' objects move on at the
    /// velocity the last step gave them, so they keep moving smoothly (and push what they walk into
    /// as before) while the steering, the crowd's largest cost, runs less often. [Limits: 1..4]
    int crowdedStepInterval = 1;
    /// Frames between two shortcuts of an agent's path along what it can see (agents take turns, so
    /// each frame only a share of them does it). [Limits: 1..60]
    int pathShortcutInterval = 4;
    /// Seconds between two full plans of an agent whose destination keeps moving; in between it slides
    /// the end of its path over the mesh, which is far cheaper. [Unit: s] [Limits: 0.05..60]
    float replanInterval = 1.0f;

    /// Reads the members present in `navigation` (an object); a member of the wrong kind or out of
    /// its limits logs an error naming `file` and the member and keeps its default.
    static NavMeshSettings FromJson(const nlohmann::json& navigation, const std::string& file);
    /// The "navigation" member of assets/project.json; defaults when the file or the member is absent.
    static NavMeshSettings LoadProject();
};

}  // namespace engine::navigation
