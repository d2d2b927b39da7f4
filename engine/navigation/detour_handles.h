#pragma once
// Owning handles for the Recast/Detour objects the navigation module keeps. Internal to the module.
#include <memory>

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;

namespace engine::navigation::detail {

struct NavMeshFree {
    void operator()(dtNavMesh* p) const;
};
struct NavQueryFree {
    void operator()(dtNavMeshQuery* p) const;
};
struct CrowdFree {
    void operator()(dtCrowd* p) const;
};

using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshFree>;
using NavQueryPtr = std::unique_ptr<dtNavMeshQuery, NavQueryFree>;
using CrowdPtr = std::unique_ptr<dtCrowd, CrowdFree>;

/// Polygon flag of walkable ground; queries include only polygons carrying it.
constexpr unsigned short kWalkFlag = 1;

}  // namespace engine::navigation::detail
