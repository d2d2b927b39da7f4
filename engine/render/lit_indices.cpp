#include "engine/render/lit_indices.h"

#include <array>
#include <cmath>
#include <unordered_map>

#include "engine/render/first_corner.h"

namespace engine::render {

namespace {

// Position, face normal (rounded to 2^-16), uv and colour, as bits: corners are shared only when the
// lit shader would see equal inputs.
using LitCorner = std::array<float, 12>;

LitCorner CornerOf(const MeshVertex& v) {
    // Adding zero turns -0 into 0, which no shader result tells apart.
    auto n = [](float x) { return std::round(x * 65536.f) + 0.f; };
    return {v.position.x + 0.f, v.position.y + 0.f, v.position.z + 0.f, n(v.normal.x),
            n(v.normal.y),      n(v.normal.z),      v.uv.x + 0.f,       v.uv.y + 0.f,
            v.color.r + 0.f,    v.color.g + 0.f,    v.color.b + 0.f,    v.color.a + 0.f};
}

using Position = std::array<float, 3>;

Position PositionOf(const MeshVertex& v) { return {v.position.x + 0.f, v.position.y + 0.f, v.position.z + 0.f}; }

}  // namespace

std::vector<std::uint32_t> LitIndices(const std::vector<MeshVertex>& vertices) {
    return FirstCornerIndices(vertices, CornerOf);
}

bool SameFaceNormal(Vec3 a, Vec3 b) { return glm::all(glm::lessThan(glm::abs(a - b), Vec3(1.f / 65536))); }

std::vector<std::uint32_t> ProvokingNormalIndices(const std::vector<MeshVertex>& vertices) {
    // The vertices drawn so far at each point; any of them serves a corner that is not the last.
    std::unordered_map<Position, std::vector<std::uint32_t>, KeyBytesHash> drawn;
    drawn.reserve(vertices.size());
    std::vector<std::uint32_t> indices;
    indices.reserve(vertices.size());
    for (std::uint32_t t = 0; t + 2 < vertices.size(); t += 3) {
        std::vector<std::uint32_t>* at[3];
        for (int k = 0; k < 3; ++k) at[k] = &drawn[PositionOf(vertices[t + k])];
        const Vec3 normal = vertices[t].normal;
        // The last corner: a vertex drawn already with this normal, else this triangle's own vertex,
        // at a point not drawn yet when there is one.
        int last = -1;
        std::uint32_t provoking = 0;
        for (int k = 0; k < 3 && last < 0; ++k)
            for (std::uint32_t u : *at[k])
                if (SameFaceNormal(vertices[u].normal, normal)) {
                    last = k;
                    provoking = u;
                    break;
                }
        if (last < 0) {
            last = 2;
            for (int k = 2; k >= 0; --k)
                if (at[k]->empty()) last = k;
            provoking = t + static_cast<std::uint32_t>(last);
            at[last]->push_back(provoking);
        }
        for (int step = 1; step <= 2; ++step) {
            const int k = (last + step) % 3;
            if (at[k]->empty()) at[k]->push_back(t + static_cast<std::uint32_t>(k));
            indices.push_back(at[k]->front());
        }
        indices.push_back(provoking);
    }
    return indices;
}

bool IsFlatShaded(const std::vector<MeshVertex>& vertices) {
    for (std::size_t t = 0; t + 2 < vertices.size(); t += 3)
        if (!SameFaceNormal(vertices[t].normal, vertices[t + 1].normal) ||
            !SameFaceNormal(vertices[t].normal, vertices[t + 2].normal))
            return false;
    return true;
}

bool HasOnlyWhiteColours(const std::vector<MeshVertex>& vertices) {
    for (const MeshVertex& v : vertices)
        if (v.color != Vec4(1)) return false;
    return true;
}

}  // namespace engine::render
