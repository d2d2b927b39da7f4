#include "engine/render/texture.h"

namespace engine::render {

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba, std::string name)
    : _width(width), _height(height), _rgba(std::move(rgba)), _name(std::move(name)) {
    // A short pixel buffer would make the upload read past the end: pad it with transparent black.
    _rgba.resize(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4, 0);
}

void Texture::SetPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    _width = width;
    _height = height;
    _rgba = std::move(rgba);
    _rgba.resize(static_cast<std::size_t>(_width) * static_cast<std::size_t>(_height) * 4, 0);
    ++_version;
}

std::shared_ptr<Texture> Texture::White() {
    static auto white = std::make_shared<Texture>(1, 1, std::vector<std::uint8_t>{255, 255, 255, 255}, "white");
    return white;
}

std::shared_ptr<Texture> Texture::Missing() {
    // A 2x2 magenta/black check so a missing file is obvious on screen, not mistaken for a tint.
    static auto missing = [] {
        std::vector<std::uint8_t> px = {255, 0, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 255, 255};
        auto t = std::make_shared<Texture>(2, 2, std::move(px), "missing");
        t->linearFilter = false;
        return t;
    }();
    return missing;
}

}  // namespace engine::render
