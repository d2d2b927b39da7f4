#include "engine/ui/sprite_library.h"

#include <cmath>
#include <vector>

#include "engine/core/paths.h"
#include "engine/render/image_file.h"
#include "engine/render/texture.h"

namespace engine::ui {

namespace {

constexpr int kRoundSize = 64;
constexpr int kRoundRadius = 20;

// Coverage of a pixel by a shape given as a signed distance (negative inside), antialiased over a pixel.
std::uint8_t Coverage(float distance) {
    float c = 0.5f - distance;
    return static_cast<std::uint8_t>(std::lround(math::Clamp01(c) * 255.f));
}

std::shared_ptr<render::Texture> FromDistance(int size, const char* name, float (*distance)(float, float, int)) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size * 4), 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            rgba[static_cast<std::size_t>((y * size + x) * 4 + 3)] =
                Coverage(distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, size));
    return std::make_shared<render::Texture>(size, size, std::move(rgba), name);
}

}  // namespace

std::shared_ptr<render::Texture> SpriteLibrary::MakeCircle(int size) {
    return FromDistance(size, "circle", [](float x, float y, int s) {
        float r = static_cast<float>(s) * 0.5f;
        return std::hypot(x - r, y - r) - r;
    });
}

std::shared_ptr<render::Texture> SpriteLibrary::MakeRoundedSquare(int size, int radius) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(size * size * 4), 255);
    float r = static_cast<float>(radius), s = static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            // Distance to the rounded square: the corner circles, or the straight edges.
            float qx = std::max(std::abs(px - s * 0.5f) - (s * 0.5f - r), 0.f);
            float qy = std::max(std::abs(py - s * 0.5f) - (s * 0.5f - r), 0.f);
            rgba[static_cast<std::size_t>((y * size + x) * 4 + 3)] = Coverage(std::hypot(qx, qy) - r);
        }
    return std::make_shared<render::Texture>(size, size, std::move(rgba), "round");
}

float SpriteLibrary::SliceBorder(const std::string& name) { return name == "round" ? kRoundRadius : 0.f; }

std::shared_ptr<render::Texture> SpriteLibrary::Get(const std::string& name) {
    if (name.empty() || name == "white") return nullptr;
    auto it = _cache.find(name);
    if (it != _cache.end()) return it->second;
    std::shared_ptr<render::Texture> texture;
    if (name == "circle") {
        texture = MakeCircle(128);
    } else if (name == "round") {
        texture = MakeRoundedSquare(kRoundSize, kRoundRadius);
    } else {
        std::string path = (!name.empty() && name[0] == '/') ? name : Paths::Asset(name);
        texture = render::LoadTextureFile(path);  // warns and answers the magenta fallback on failure
    }
    _cache[name] = texture;
    return texture;
}

}  // namespace engine::ui
