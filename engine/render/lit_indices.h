#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/mesh.h"

namespace engine::render {

/// What the lit pass reads of a vertex: everything it draws with, or (an untextured material on a mesh
/// whose vertex colours are all white) only the position and the face normal.
enum class LitInputs { All, PositionAndNormal };

/// The lit pass's index list for a flat-shaded mesh: one index per triangle corner, in the mesh's
/// triangle order, where each corner names the first vertex the lit shader cannot tell from it, so the
/// vertex stage runs once per distinct corner (a box's two triangles per face share two corners).
/// Positions, uvs and colours must be equal (0 and -0 count as equal); face normals may differ by
/// less than 2^-16 a component, as the two halves of a flat quad do after rounding, which no lit pixel shows.
std::vector<std::uint32_t> LitIndices(const std::vector<MeshVertex>& vertices, LitInputs inputs);

/// True when every vertex colour is opaque white, so the colours change nothing the lit pass draws.
bool HasOnlyWhiteColours(const std::vector<MeshVertex>& vertices);

}  // namespace engine::render
