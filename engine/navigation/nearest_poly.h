#pragma once
// The nearest-polygon search every navigation query starts with. Internal to the module.
#include <DetourNavMeshQuery.h>

namespace engine::navigation::detail {

/// The same answer as `query.findNearestPoly(centre, halfExtents, filter, ref, nearest)`, found for
/// less: a box of `narrow` half width (and the full height) is searched first, and its polygon is kept
/// when its nearest point lies closer than `narrow`, since anything nearer lies inside that box too (a
/// point above a polygon is measured by its height over it, which the full height covers). Otherwise the
/// full box is searched. A wide box tests every polygon it holds, and most points lie on the mesh or near
/// it. [Unit: wu] [Limits: narrow > 0]
dtStatus FindNearestPoly(const dtNavMeshQuery& query, const float* centre, const float* halfExtents,
                         const dtQueryFilter* filter, dtPolyRef* ref, float* nearest, float narrow);

}  // namespace engine::navigation::detail
