/*
 * Runs the steps shared by the back ends: the builder refills the frame data, the counts are added
 * up afresh, and Submit gets both.
 */
#include "engine/render/renderer.h"

#include "engine/render/mesh.h"

namespace engine::render {

void Renderer::Render(World& world, Vec2 pixelSize) {
    _builder.Build(world, pixelSize, _frame);
    _stats = {};
    for (auto* list : {&_frame.opaque, &_frame.transparent})
        for (const DrawBatch* b : *list) {
            _stats.instances += static_cast<int>(b->instances.size());
            _stats.triangles += static_cast<int>(b->instances.size() * b->mesh->TriangleCount());
        }
    // A particle takes six vertices, so 600 vertices count as 100.
    for (const auto& p : _frame.particles) _stats.particles += static_cast<int>(p.vertices.size() / 6);
    Submit(_frame, _stats);
}

}  // namespace engine::render
