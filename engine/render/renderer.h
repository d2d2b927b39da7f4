#pragma once
#include <memory>

#include "engine/core/math.h"
#include "engine/render/frame_builder.h"

namespace engine {
class World;
}

namespace engine::render {

/// Draws a world's frame: the main camera's view of the RenderScene, then the UI draw list on top.
/// The scene walk (FrameBuilder) is shared; back ends only submit the FrameData it produced.
class Renderer {
public:
    virtual ~Renderer() = default;
    /// Draws one frame onto a target of `pixelSize` (drawable pixels).
    void Render(World& world, Vec2 pixelSize);
    /// Counts of the last Render.
    const FrameStats& Stats() const { return _stats; }
    /// The data of the last Render (for tests and tools).
    const FrameData& LastFrame() const { return _frame; }

    /// "gl" or "null".
    virtual const char* BackendName() const = 0;

    /// A renderer that draws nothing: no GL, same scene walk and statistics (headless runs, benchmarks).
    static std::unique_ptr<Renderer> CreateNull();

protected:
    virtual void Submit(const FrameData& frame, FrameStats& stats) = 0;

private:
    FrameBuilder _builder;
    FrameData _frame;
    FrameStats _stats;
};

}  // namespace engine::render
