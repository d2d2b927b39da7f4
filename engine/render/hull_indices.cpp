#include "engine/render/hull_indices.h"

#include <array>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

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

struct HullCornerHash {
    std::size_t operator()(const HullCorner& c) const {
        return std::hash<std::string_view>()(std::string_view(c.data(), c.size()));
    }
};

}  // namespace

std::vector<std::uint32_t> HullIndices(const std::vector<MeshVertex>& vertices) {
    std::unordered_map<HullCorner, std::uint32_t, HullCornerHash> first;
    first.reserve(vertices.size());
    std::vector<std::uint32_t> indices;
    indices.reserve(vertices.size());
    for (std::uint32_t i = 0; i < vertices.size(); ++i) indices.push_back(first.emplace(CornerOf(vertices[i]), i).first->second);
    return indices;
}

}  // namespace engine::render
