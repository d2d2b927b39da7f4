#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/mesh.h"

namespace engine::render {

/// Two normals the lit pass draws alike: no component apart by 2^-16 or more.
bool SameFaceNormal(Vec3 a, Vec3 b);

/// The lit pass's index list for a flat-shaded mesh: one index per triangle corner, in the mesh's
/// triangle order, where each corner names the first vertex the lit shader cannot tell from it, so the
/// vertex stage runs once per distinct corner (a box's two triangles per face share two corners).
/// Positions, uvs and colours must be equal (0 and -0 count as equal); face normals may differ by
/// less than 2^-16 a component, as the two halves of a flat quad do after rounding, which no lit pixel shows.
std::vector<std::uint32_t> LitIndices(const std::vector<MeshVertex>& vertices);

/// The index list for the plain lit program, which takes each triangle's normal from its last corner
/// (flat): every triangle in the mesh's order with its corners turned (winding kept) so that the last
/// names a vertex with the triangle's face normal, and the other two any vertex at their positions.
/// Corners at one point are then shared across faces: a box draws through 8 to 12 vertices, not 24.
/// Only for flat-shaded meshes (IsFlatShaded).
std::vector<std::uint32_t> ProvokingNormalIndices(const std::vector<MeshVertex>& vertices);

/// True when each triangle's three normals are alike (SameFaceNormal).
bool IsFlatShaded(const std::vector<MeshVertex>& vertices);

/// True when every vertex colour is opaque white, so the colours change nothing the lit pass draws.
bool HasOnlyWhiteColours(const std::vector<MeshVertex>& vertices);

}  // namespace engine::render
