#include "engine/render/null_renderer.h"

namespace engine::render {

std::unique_ptr<Renderer> Renderer::CreateNull() { return std::make_unique<NullRenderer>(); }

}  // namespace engine::render
