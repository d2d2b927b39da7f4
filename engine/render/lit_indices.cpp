#include "engine/render/lit_indices.h"

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace engine::render {

namespace {

// Position, face normal (rounded to 2^-16), uv and colour, as bits: corners are shared only when the
// lit shader would see equal inputs.
using LitCorner = std::array<float, 12>;

LitCorner CornerOf(const MeshVertex& v, LitInputs inputs) {
    // Adding zero turns -0 into 0, which no shader result tells apart.
    auto n = [](float x) { return std::round(x * 65536.f) + 0.f; };
    LitCorner c{v.position.x + 0.f, v.position.y + 0.f, v.position.z + 0.f, n(v.normal.x), n(v.normal.y), n(v.normal.z)};
    if (inputs == LitInputs::All) {
        const float rest[] = {v.uv.x, v.uv.y, v.color.r, v.color.g, v.color.b, v.color.a};
        for (int i = 0; i < 6; ++i) c[6 + i] = rest[i] + 0.f;
    }
    return c;
}

struct LitCornerHash {
    std::size_t operator()(const LitCorner& c) const {
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(c.data()), sizeof c));
    }
};

}  // namespace

std::vector<std::uint32_t> LitIndices(const std::vector<MeshVertex>& vertices, LitInputs inputs) {
    std::unordered_map<LitCorner, std::uint32_t, LitCornerHash> first;
    first.reserve(vertices.size());
    std::vector<std::uint32_t> indices;
    indices.reserve(vertices.size());
    for (std::uint32_t i = 0; i < vertices.size(); ++i)
        indices.push_back(first.emplace(CornerOf(vertices[i], inputs), i).first->second);
    return indices;
}

bool HasOnlyWhiteColours(const std::vector<MeshVertex>& vertices) {
    for (const MeshVertex& v : vertices)
        if (v.color != Vec4(1)) return false;
    return true;
}

}  // namespace engine::render
