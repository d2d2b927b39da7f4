/*
 * Turns the collected level triangles into a Detour navigation mesh through Recast's voxel
 * pipeline. Build lays a grid of tiles over the level's box (a single tile when tiling is off),
 * sets up an empty mesh and calls BuildTile for each tile. BuildTile rasterises the level, filters
 * the walkable spans, cuts out obstacle footprints, erodes the edges and traces the rest into
 * polygons packed as one block of data, which Build adds to the mesh. A failing step ends the
 * whole build with a null mesh and a reason in the error string, while a tile with nothing
 * walkable is skipped.
 */
#include "engine/navigation/nav_mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <vector>

#include <DetourCommon.h>
#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <fmt/format.h>

namespace engine::navigation {

namespace {

/// Keeps Recast's warnings and errors so a failed build can say why.
class BuildContext : public rcContext {
public:
    // Logging stays on, since doLog collects the messages, while the timers are not needed.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string messages;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        if (category == RC_LOG_PROGRESS) return;
        if (!messages.empty()) messages += "; ";
        messages.append(msg, static_cast<std::size_t>(len));
    }
};

// Recast allocates its structures with its own functions, so each needs the matching free
// function; these deleters let every early return in BuildTile clean up.
struct HeightfieldFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourFree {
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

rcConfig MakeConfig(const NavMeshSettings& s) {
    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Recast expects at least 3 cells of clearance.
    cfg.walkableHeight = std::max(3, static_cast<int>(std::ceil(s.agentHeight / cfg.ch)));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(s.edgeMaxLength / cfg.cs);
    cfg.maxSimplificationError = s.edgeMaxError;
    // The settings give a region's side in cells and Recast wants an area, so a size of 8 becomes
    // 64 cells.
    cfg.minRegionArea = s.regionMinSize * s.regionMinSize;
    cfg.mergeRegionArea = s.regionMergeSize * s.regionMergeSize;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // Zero turns the extra height samples off; otherwise the distance is passed in world units.
    cfg.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : cfg.cs * s.detailSampleDistance;
    cfg.detailSampleMaxError = cfg.ch * s.detailSampleMaxError;
    return cfg;
}

// Smallest number of bits that can number v things: 1 gives 0, 5 gives 3, 8 gives 3.
int Log2Ceil(int v) {
    int bits = 0;
    while ((1 << bits) < v) ++bits;
    return bits;
}

}  // namespace

bool NavMeshBuilder::BuildTile(const NavGeometry& geometry, const float* tileMin, const float* tileMax, int tileX,
                               int tileY, int borderCells, TileData& out, std::string& error) const {
    BuildContext ctx;
    rcConfig cfg = MakeConfig(_settings);
    // Region building marks this many cells along each side as border, which keeps them out of the
    // finished polygons.
    cfg.borderSize = borderCells;
    rcVcopy(cfg.bmin, tileMin);
    rcVcopy(cfg.bmax, tileMax);
    // The border lets regions and erosion see past the tile edge, so neighbouring tiles meet cleanly.
    cfg.bmin[0] -= borderCells * cfg.cs;
    cfg.bmin[2] -= borderCells * cfg.cs;
    cfg.bmax[0] += borderCells * cfg.cs;
    cfg.bmax[2] += borderCells * cfg.cs;
    // The grid includes the border: a tile of 32 cells with a border of 5 is 42 cells wide.
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    if (borderCells > 0) cfg.tileSize = _settings.tileSize;

    auto fail = [&](const char* step) {
        error = fmt::format("{} failed{}{}", step, ctx.messages.empty() ? "" : ": ", ctx.messages);
        return false;
    };

    std::unique_ptr<rcHeightfield, HeightfieldFree> solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return fail("creating the height field");

    const auto& verts = geometry.Vertices();
    const auto& tris = geometry.Triangles();
    // Triangles start as not walkable, and marking changes just those that face up within the
    // slope limit. This is why NavGeometry has to get the winding right.
    std::vector<unsigned char> areas(static_cast<std::size_t>(geometry.TriangleCount()), RC_NULL_AREA);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts.data(), geometry.VertexCount(), tris.data(),
                            geometry.TriangleCount(), areas.data());
    // The whole level is passed for each tile; Recast clips it to the height field's box.
    if (!rcRasterizeTriangles(&ctx, verts.data(), geometry.VertexCount(), tris.data(), areas.data(),
                              geometry.TriangleCount(), *solid, cfg.walkableClimb))
        return fail("rasterising the level");

    // The order matters: this filter can make a low step walkable, and the next two then check
    // such spans for ledges and headroom.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    std::unique_ptr<rcCompactHeightfield, CompactFree> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return fail("compacting the height field");
    solid.reset();

    // Lids and insides of obstacles standing on the ground are no ground themselves.
    std::vector<float> poly;
    for (const auto& obstacle : geometry.Obstacles()) {
        poly.clear();
        // The hull's second coordinate is the world z. The y given here is unused, because the
        // height range is passed separately.
        for (const Vec2& p : obstacle.hull) poly.insert(poly.end(), {p.x, 0.f, p.y});
        rcMarkConvexPolyArea(&ctx, poly.data(), static_cast<int>(obstacle.hull.size()), obstacle.minY, obstacle.maxY,
                             RC_NULL_AREA, *chf);
    }

    // Erosion comes after the obstacles are cut out, so the agent's radius is kept clear around
    // them as well as along walls and ledges.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return fail("eroding the walkable area");
    // The region step below grows its regions from these distances.
    if (!rcBuildDistanceField(&ctx, *chf)) return fail("building the distance field");
    if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea))
        return fail("building regions");

    std::unique_ptr<rcContourSet, ContourFree> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
        return fail("tracing contours");
    if (cset->nconts == 0) return true;  // nothing walkable in this tile

    std::unique_ptr<rcPolyMesh, PolyMeshFree> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return fail("building polygons");
    std::unique_ptr<rcPolyMeshDetail, DetailFree> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
        return fail("building the height detail");
    if (pmesh->npolys == 0) return true;
    // Vertex indices are 16 bits wide and Detour would refuse such a tile; checking here gives a
    // message that names the remedy.
    if (pmesh->nverts >= 0xffff) {
        error = "a tile has more than 65535 vertices; set navigation.tileSize or a larger cellSize";
        return false;
    }

    // Without a flag a polygon would be invisible to NavMesh's filter.
    for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? detail::kWalkFlag : 0;

    dtNavMeshCreateParams params{};
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    // Detour takes the agent's size in world units, unlike the cell counts in the Recast
    // configuration.
    params.walkableHeight = _settings.agentHeight;
    params.walkableRadius = _settings.agentRadius;
    params.walkableClimb = _settings.agentMaxClimb;
    params.tileX = tileX;
    params.tileY = tileY;
    // The polygon mesh's own box is used because it no longer includes the border, unlike the box
    // in cfg.
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    if (!dtCreateNavMeshData(&params, &out.data, &out.size)) {
        error = "packing the tile failed";
        return false;
    }
    return true;
}

detail::NavMeshPtr NavMeshBuilder::Build(const NavGeometry& geometry, std::string& error) const {
    if (geometry.Empty()) {
        error = "no static solid shapes to build from";
        return nullptr;
    }
    float bmin[3] = {geometry.BoundsMin().x, geometry.BoundsMin().y, geometry.BoundsMin().z};
    float bmax[3] = {geometry.BoundsMax().x, geometry.BoundsMax().y, geometry.BoundsMax().z};
    // Room above the highest surface, so spans on top have their clearance measured.
    bmax[1] += _settings.agentHeight;
    // Recast puts the mesh at the top of the voxel a surface falls in. Aligning the voxel layers just
    // below whole multiples of the cell height keeps a floor at such a height (0, most often) exact,
    // instead of a cell height too high when rounding tips it into the next layer.
    const float ch = _settings.cellHeight;
    // With a cell height of 0.2 and a lowest point at 0, the grid starts at -0.198. A floor at 0
    // then falls in the first layer, whose top is at 0.002.
    bmin[1] = std::floor(bmin[1] / ch) * ch - ch * 0.99f;

    const bool tiled = _settings.tileSize > 0;
    int tilesX = 1, tilesZ = 1;
    float tileWidth = bmax[0] - bmin[0], tileDepth = bmax[2] - bmin[2];
    if (tiled) {
        int gw = 0, gh = 0;
        rcCalcGridSize(bmin, bmax, _settings.cellSize, &gw, &gh);
        // Rounded up so that a partly filled last tile is kept: 100 cells in tiles of 32 make 4
        // tiles.
        tilesX = (gw + _settings.tileSize - 1) / _settings.tileSize;
        tilesZ = (gh + _settings.tileSize - 1) / _settings.tileSize;
        tileWidth = tileDepth = _settings.tileSize * _settings.cellSize;
    }
    // Polygon references are 32 bits: tile and polygon bits share 22 of them, the salt keeps 10.
    const int tileBits = Log2Ceil(tilesX * tilesZ);
    // At 14 tile bits 8 remain for polygons, which is 256 in each tile.
    if (tileBits > 14) {
        error = fmt::format("{} tiles are too many; set a larger navigation.tileSize", tilesX * tilesZ);
        return nullptr;
    }
    dtNavMeshParams meshParams{};
    rcVcopy(meshParams.orig, bmin);
    // Detour divides by the tile size to locate positions, so a level without any width or depth
    // still needs a small one.
    meshParams.tileWidth = std::max(tileWidth, 1e-3f);
    meshParams.tileHeight = std::max(tileDepth, 1e-3f);
    // A grid of 5 by 3 tiles needs 4 bits, giving room for 16 tiles with up to 262144 polygons
    // each.
    meshParams.maxTiles = 1 << tileBits;
    meshParams.maxPolys = 1 << (22 - tileBits);

    detail::NavMeshPtr mesh(dtAllocNavMesh());
    if (!mesh || dtStatusFailed(mesh->init(&meshParams))) {
        error = "could not set up the mesh";
        return nullptr;
    }
    // The border covers the cells that erosion eats from the edge plus 3 spare: radius 0.5 with
    // cells of 0.3 gives 2 + 3 = 5. A single tile has no neighbours to match and needs none.
    const int border = tiled ? static_cast<int>(std::ceil(_settings.agentRadius / _settings.cellSize)) + 3 : 0;
    int tileCount = 0;
    for (int z = 0; z < tilesZ; ++z) {
        for (int x = 0; x < tilesX; ++x) {
            // All tiles share the same lowest y, so their voxel layers line up across the seams.
            float tmin[3] = {bmin[0] + x * tileWidth, bmin[1], bmin[2] + z * tileDepth};
            float tmax[3] = {tiled ? tmin[0] + tileWidth : bmax[0], bmax[1], tiled ? tmin[2] + tileDepth : bmax[2]};
            TileData tile;
            if (!BuildTile(geometry, tmin, tmax, x, z, border, tile, error)) return nullptr;
            if (!tile.data) continue;
            // With this flag the mesh owns the data once the call succeeds. After a failure it is
            // still ours and has to be freed here.
            if (dtStatusFailed(mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
                dtFree(tile.data);
                error = "could not add a tile to the mesh";
                return nullptr;
            }
            ++tileCount;
        }
    }
    // An empty mesh is reported as a failure, so the caller gets a reason instead of a mesh
    // without polygons.
    if (tileCount == 0) {
        error = "nothing in the level is walkable";
        return nullptr;
    }
    return mesh;
}

}  // namespace engine::navigation
