#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// The project's named layers (0..31), its collision matrix and its tags. Filled from the project
/// settings at start-up; physics and gameplay read it.
class Layers {
public:
    static constexpr int Count = 32;

    /// Index of the named layer, -1 when the project has none of that name.
    static int NameToLayer(const std::string& name);
    /// Name of a layer; empty when unnamed.
    static std::string LayerToName(int layer);
    /// Bit mask of the named layers (unknown names add nothing).
    static std::uint32_t GetMask(const std::vector<std::string>& names);
    /// Whether objects on these two layers touch (contacts and triggers alike).
    static bool Collide(int a, int b);
    static void SetCollide(int a, int b, bool collide);
    /// Mask of the layers that layer `a` touches.
    static std::uint32_t CollisionMask(int a);

    static void SetName(int layer, const std::string& name);
    /// Resets to the default: only "Default" (0) named, every pair colliding, tag "Untagged".
    static void Reset();

    static const std::vector<std::string>& Tags();
    static void SetTags(std::vector<std::string> tags);
    static bool HasTag(const std::string& tag);
};

}  // namespace engine
