#pragma once
#include "engine/render/renderer.h"

namespace engine::render {

/// Submits nothing; reports the draw calls the GL back end would make for the same frame.
class NullRenderer : public Renderer {
public:
    const char* BackendName() const override { return "null"; }

protected:
    void Submit(const FrameData& frame, FrameStats& stats) override { stats.drawCalls = CountDrawCalls(frame); }
};

}  // namespace engine::render
