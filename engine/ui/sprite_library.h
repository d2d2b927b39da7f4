#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/core/math.h"

namespace engine::render {
class Texture;
}

namespace engine::ui {

/// Sprites by name: the built-in ones drawn in code ("white", "round", "circle") and PNG files under
/// the assets folder, each loaded once. A missing or unreadable file logs a warning naming it once
/// and answers the magenta fallback texture.
class SpriteLibrary {
public:
    /// Null for "" and "white" (the renderer draws untextured triangles white).
    std::shared_ptr<render::Texture> Get(const std::string& nameOrPath);
    /// Corner size in texture pixels of a sprite drawn sliced (0 when it has none).
    static float SliceBorder(const std::string& nameOrPath);

    /// Built-in sprites, made in code.
    static std::shared_ptr<render::Texture> MakeCircle(int size);
    static std::shared_ptr<render::Texture> MakeRoundedSquare(int size, int radius);

private:
    std::unordered_map<std::string, std::shared_ptr<render::Texture>> _cache;
};

}  // namespace engine::ui
