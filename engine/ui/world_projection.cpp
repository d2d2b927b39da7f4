#include "engine/ui/world_projection.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace engine::ui {

std::optional<Vec3> ProjectToScreen(World& world, Vec3 worldPoint) {
    render::Camera* camera = render::Camera::Main(world);
    if (!camera) return std::nullopt;
    Vec3 p = camera->WorldToScreenPoint(worldPoint);
    if (p.z <= 0) return std::nullopt;
    return p;
}

}  // namespace engine::ui
