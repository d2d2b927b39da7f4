#include "engine/render/hull_indices.h"

#include <array>
#include <cstring>

#include "engine/render/first_corner.h"

namespace engine::render {

namespace {

// Position and smooth normal as raw bits: corners are shared only when the shader would see equal inputs.
using HullCorner = std::array<char, 2 * sizeof(Vec3)>;

HullCorner CornerOf(const MeshVertex& v) {
    HullCorner c;
    std::memcpy(c.data(), &v.position, sizeof(Vec3));
    std::memcpy(c.data() + sizeof(Vec3), &v.smoothNormal, sizeof(Vec3));
    return c;
}

}  // namespace

std::vector<std::uint32_t> HullIndices(const std::vector<MeshVertex>& vertices) {
    return FirstCornerIndices(vertices, CornerOf);
}

}  // namespace engine::render
