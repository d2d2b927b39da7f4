/*
 * Hands Detour objects back through the library's own dtFree functions; a plain delete would
 * bypass the allocator that dtAlloc calls use.
 */
#include "engine/navigation/detour_handles.h"

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

namespace engine::navigation::detail {

void NavMeshFree::operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
void NavQueryFree::operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
void CrowdFree::operator()(dtCrowd* p) const { dtFreeCrowd(p); }

}  // namespace engine::navigation::detail
