/*
 * Turns world points into screen pixels plus depth, one at a time through the main camera or in
 * bulk through a projector. The projector is a snapshot, so a new one is needed once the camera
 * moves.
 */
#include "engine/ui/world_projection.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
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

ScreenProjector::ScreenProjector(World& world) {
    render::Camera* camera = render::Camera::Main(world);
    if (!camera) return;
    _camera = true;
    const Transform& t = camera->GetTransform();
    _toView = glm::inverse(t.Rotation());
    _eye = t.Position() + camera->shakeOffset;
    // The clamp keeps the tangent finite and above zero, since Project divides by it; 90 degrees
    // gives 1.
    _tanHalf = std::tan(glm::radians(std::clamp(camera->fieldOfView, 1.f, 179.f)) * 0.5f);
    _aspect = camera->Aspect();
    _pixels = camera->PixelSize();
}

std::optional<Vec3> ScreenProjector::Project(Vec3 worldPoint) const {
    if (!_camera) return std::nullopt;
    // Camera::WorldToScreenPoint step by step, on the values read once.
    const Vec3 local = _toView * (worldPoint - _eye);
    const float z = local.z;
    // Keeps the divisions finite at depth zero; the returned depth stays the real one, so the test
    // below still rejects it.
    const float denom = std::abs(z) < 1e-6f ? 1e-6f : z;
    const float ndcX = local.x / (denom * _tanHalf * _aspect);
    const float ndcY = local.y / (denom * _tanHalf);
    const Vec3 p{(ndcX * 0.5f + 0.5f) * _pixels.x, (ndcY * 0.5f + 0.5f) * _pixels.y, z};
    if (p.z <= 0) return std::nullopt;
    return p;
}

}  // namespace engine::ui
