/*
 * Keeps the layer names, collision matrix and tags in one process-wide table, built with its
 * defaults on first use. Each matrix row is a 32-bit mask in which bit b tells whether that row's
 * layer touches layer b. Layer numbers outside 0..31 are ignored by the setters and read as
 * unnamed and touching nothing.
 */
#include "engine/core/layers.h"

#include <algorithm>

namespace engine {
namespace {

struct LayerState {
    std::array<std::string, Layers::Count> names{};
    std::array<std::uint32_t, Layers::Count> matrix{};
    std::vector<std::string> tags;
    LayerState() { Reset(); }
    void Reset() {
        names.fill("");
        names[0] = "Default";
        matrix.fill(0xFFFFFFFFu);
        tags = {"Untagged"};
    }
};

LayerState& State() {
    static LayerState s;
    return s;
}

bool Valid(int layer) { return layer >= 0 && layer < Layers::Count; }

}  // namespace

int Layers::NameToLayer(const std::string& name) {
    auto& n = State().names;
    // Unnamed layers are skipped, so an empty name gives -1; if two layers share a name, the lower
    // index wins.
    for (int i = 0; i < Count; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) { return Valid(layer) ? State().names[layer] : std::string(); }

std::uint32_t Layers::GetMask(const std::vector<std::string>& names) {
    std::uint32_t mask = 0;
    for (auto& n : names)
        if (int l = NameToLayer(n); l >= 0) mask |= 1u << l;
    return mask;
}

bool Layers::Collide(int a, int b) {
    if (!Valid(a) || !Valid(b)) return false;
    return (State().matrix[a] >> b) & 1u;
}

void Layers::SetCollide(int a, int b, bool collide) {
    if (!Valid(a) || !Valid(b)) return;
    auto& m = State().matrix;
    if (collide) {
        // Both rows change together to keep the matrix symmetric: for layers 2 and 5, row 2 gains
        // bit 5 and row 5 gains bit 2.
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
}

std::uint32_t Layers::CollisionMask(int a) { return Valid(a) ? State().matrix[a] : 0; }

void Layers::SetName(int layer, const std::string& name) {
    if (Valid(layer)) State().names[layer] = name;
}

void Layers::Reset() { State().Reset(); }

const std::vector<std::string>& Layers::Tags() { return State().tags; }

void Layers::SetTags(std::vector<std::string> tags) {
    if (std::find(tags.begin(), tags.end(), "Untagged") == tags.end()) tags.insert(tags.begin(), "Untagged");
    State().tags = std::move(tags);
}

bool Layers::HasTag(const std::string& tag) {
    auto& t = State().tags;
    return std::find(t.begin(), t.end(), tag) != t.end();
}

}  // namespace engine
