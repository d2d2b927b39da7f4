#pragma once
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class World;
}

namespace engine::render {

class Texture;

/// A vertex of 2D UI geometry in screen pixels (origin lower left, y up).
struct UiVertex {
    Vec2 position;
    Vec2 uv;
    Color color;
};

/// Triangles that share one texture, drawn in order after the 3D scene.
struct UiDrawCommand {
    std::shared_ptr<Texture> texture;  ///< null: white
    std::vector<UiVertex> vertices;    ///< three per triangle
    bool alphaTexture = false;         ///< texture holds coverage in alpha (font atlas)
};

/// The UI of one frame, filled by the UI module during the render phase and drawn by the renderer on
/// top of the 3D scene. One per world: World::Service<UiDrawList>().
class UiDrawList {
public:
    explicit UiDrawList(World&) {}
    void Clear();
    /// Appends triangles, merged into the last command when it uses the same texture.
    void Add(const std::shared_ptr<Texture>& texture, const UiVertex* vertices, std::size_t count, bool alphaTexture = false);
    std::vector<UiDrawCommand> commands;

private:
    /// Emptied vertex vectors of cleared commands, handed to new ones: the list is rebuilt every
    /// frame, and this keeps its allocations.
    std::vector<std::vector<UiVertex>> _spare;
};

}  // namespace engine::render

