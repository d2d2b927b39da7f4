#include "engine/navigation/nearest_poly.h"

#include <algorithm>

#include <DetourCommon.h>

namespace engine::navigation::detail {

dtStatus FindNearestPoly(const dtNavMeshQuery& query, const float* centre, const float* halfExtents,
                         const dtQueryFilter* filter, dtPolyRef* ref, float* nearest, float narrow) {
    if (narrow < halfExtents[0] || narrow < halfExtents[2]) {
        const float box[3] = {std::min(narrow, halfExtents[0]), halfExtents[1], std::min(narrow, halfExtents[2])};
        dtPolyRef found = 0;
        float point[3];
        const dtStatus status = query.findNearestPoly(centre, box, filter, &found, point);
        // Strictly closer than the narrow half width: every polygon of the wide box outside the narrow
        // one is at least that far.
        if (dtStatusSucceed(status) && found && dtVdistSqr(point, centre) < narrow * narrow) {
            *ref = found;
            if (nearest) dtVcopy(nearest, point);
            return status;
        }
    }
    return query.findNearestPoly(centre, halfExtents, filter, ref, nearest);
}

}  // namespace engine::navigation::detail
