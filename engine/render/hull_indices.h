#pragma once
#include <cstdint>
#include <vector>

#include "engine/render/mesh.h"

namespace engine::render {

/// The outline pass's index list for a flat-shaded mesh: one index per triangle corner, in the mesh's
/// triangle order, where every corner with the same position and smooth normal (bit for bit) names the
/// first vertex that has them. The outline shader reads only those two, so drawing through these
/// indices gives the same hull while the vertex stage runs once per distinct corner point instead of
/// once per triangle corner (a flat-shaded sphere has about a sixth as many).
std::vector<std::uint32_t> HullIndices(const std::vector<MeshVertex>& vertices);

}  // namespace engine::render
