#pragma once
// Index lists that share a mesh's corners: each vertex names the first vertex whose key (what a shader
// reads of it, as plain bits) is equal. Internal to the render module.
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/mesh.h"

namespace engine::render {

/// Hashes a key of plain bits (an array of floats or chars) by its bytes.
struct KeyBytesHash {
    template <class Key>
    std::size_t operator()(const Key& key) const {
        return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(key.data()), sizeof key));
    }
};

/// One index per vertex, in order: the first vertex with the same `keyOf(vertex)`.
template <class KeyOf>
std::vector<std::uint32_t> FirstCornerIndices(const std::vector<MeshVertex>& vertices, KeyOf keyOf) {
    using Key = decltype(keyOf(vertices.front()));
    std::unordered_map<Key, std::uint32_t, KeyBytesHash> first;
    first.reserve(vertices.size());
    std::vector<std::uint32_t> indices;
    indices.reserve(vertices.size());
    for (std::uint32_t i = 0; i < vertices.size(); ++i) indices.push_back(first.emplace(keyOf(vertices[i]), i).first->second);
    return indices;
}

}  // namespace engine::render
