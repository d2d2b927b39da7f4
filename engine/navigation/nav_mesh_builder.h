#pragma once
#include <string>

#include "engine/navigation/detour_handles.h"
#include "engine/navigation/nav_geometry.h"
#include "engine/navigation/nav_mesh_settings.h"

namespace engine::navigation {

/// Voxelises static geometry with Recast and packs the result into a Detour mesh: one tile over the
/// whole level, or square tiles of `tileSize` cells. Internal to the module; NavMesh is the public face.
class NavMeshBuilder {
public:
    explicit NavMeshBuilder(const NavMeshSettings& settings) : _settings(settings) {}

    /// The mesh, or null with `error` saying why (no geometry, nothing walkable, a Recast failure).
    /// `geometry` must have been finished (NavGeometry::Finish).
    detail::NavMeshPtr Build(const NavGeometry& geometry, std::string& error) const;

private:
    struct TileData {
        unsigned char* data = nullptr;
        int size = 0;
    };
    /// One tile's data covering [bmin, bmax] in x and z; empty data when nothing there is walkable.
    bool BuildTile(const NavGeometry& geometry, const float* bmin, const float* bmax, int tileX, int tileY,
                   int borderCells, TileData& out, std::string& error) const;

    NavMeshSettings _settings;
};

}  // namespace engine::navigation
