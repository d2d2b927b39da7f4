#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::render {

/// An RGBA8 image kept on the CPU; the GL back end uploads it on first use and again when its
/// version changes. Rows run bottom to top (GL order).
class Texture {
public:
    Texture(int width, int height, std::vector<std::uint8_t> rgba, std::string name = {});

    int Width() const { return _width; }
    int Height() const { return _height; }
    const std::vector<std::uint8_t>& Pixels() const { return _rgba; }
    const std::string& Name() const { return _name; }
    /// Replaces the pixels (same or new size) and bumps the version.
    void SetPixels(int width, int height, std::vector<std::uint8_t> rgba);
    std::uint64_t Version() const { return _version; }

    /// The back end's handle (0: not uploaded yet); owned by the back end.
    mutable std::uint32_t gpuHandle = 0;
    mutable std::uint64_t gpuVersion = 0;
    bool linearFilter = true;

    /// A 1x1 white texture (untextured drawing) and the magenta fallback for missing files.
    static std::shared_ptr<Texture> White();
    static std::shared_ptr<Texture> Missing();

private:
    int _width;
    int _height;
    std::vector<std::uint8_t> _rgba;
    std::string _name;
    std::uint64_t _version = 1;
};

}  // namespace engine::render
