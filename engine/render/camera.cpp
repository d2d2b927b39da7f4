/*
 * Finds the world's main camera and converts points between world, viewport and screen space.
 * Screen conversions are the viewport ones scaled by PixelSize, and rays come from two
 * ViewportToWorldPoint results. The matrices and the point conversions work out the projection
 * separately, from the same transform, shakeOffset and clamped field of view, so a change to one
 * must be matched in the other or points drift from the drawn picture.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace engine::render {

namespace {
/// The camera the last search found. Every world-space canvas and text asks for the main camera each
/// frame; searching all objects for the tag each time made that cost grow with the square of the
/// number of units on screen.
struct MainCameraCache {
    explicit MainCameraCache(World&) {}
    Ref<Camera> camera;
};

bool IsMainCamera(const Camera& c) {
    return c.Enabled() && c.Owner().ActiveInHierarchy() && c.Owner().CompareTag("MainCamera");
}
}  // namespace

Camera* Camera::Main(World& world) {
    MainCameraCache& cache = world.Service<MainCameraCache>();
    // The kept camera is tested again on each call, so one that was destroyed, disabled,
    // deactivated or retagged falls through to a new search.
    if (Camera* c = cache.camera.Get(); c && IsMainCamera(*c)) return c;
    cache.camera.Reset();
    for (SceneObject* o : world.FindObjectsWithTag("MainCamera")) {
        if (!o->ActiveInHierarchy()) continue;
        for (Camera* c : o->GetComponents<Camera>())
            if (c->Enabled()) {
                cache.camera.Reset(c);
                return c;
            }
    }
    return nullptr;
}

Vec2 Camera::PixelSize() const {
    Vec2 s = const_cast<Camera*>(this)->GetWorld().Service<input::InputSystem>().ScreenSize();
    // At least one pixel each way, so Aspect and ScreenToViewportPoint never divide by a zero
    // size.
    return {std::max(s.x, 1.f), std::max(s.y, 1.f)};
}

float Camera::Aspect() const {
    Vec2 s = PixelSize();
    return s.x / s.y;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // The offset moves the eye and the target alike, so a shake shifts the view without turning
    // it.
    Vec3 p = t.Position() + shakeOffset;
    return glm::lookAtLH(p, p + t.Forward(), t.Up());
}

Mat4 Camera::ProjectionMatrix() const { return ProjectionMatrix(Aspect()); }

Mat4 Camera::ProjectionMatrix(float aspect) const {
    float fov = std::clamp(fieldOfView, 1.f, 179.f);
    float n = std::max(nearClipPlane, 1e-4f);
    // Keeps the depth range from being empty or reversed: near 0.3 with far 0.1 gives a far plane
    // of 0.301.
    float f = std::max(farClipPlane, n + 1e-3f);
    return glm::perspectiveLH(glm::radians(fov), aspect, n, f);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
    const Transform& t = GetTransform();
    // Depth from the view axis; x and y through the projection, so points behind the camera mirror as
    // they do in any perspective projection (callers test z < 0).
    Vec3 local = glm::inverse(t.Rotation()) * (world - (t.Position() + shakeOffset));
    // Half the view's height at depth 1: 60 degrees gives about 0.577, so at depth 10 a point 5.77
    // above the axis lands on viewport y 1.
    float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 1.f, 179.f)) * 0.5f);
    float z = local.z;
    // Only the divisor is replaced near zero; the returned z stays the real depth.
    float denom = std::abs(z) < 1e-6f ? 1e-6f : z;
    float ndcX = local.x / (denom * tanHalf * Aspect());
    float ndcY = local.y / (denom * tanHalf);
    return {ndcX * 0.5f + 0.5f, ndcY * 0.5f + 0.5f, z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 viewport) const {
    const Transform& t = GetTransform();
    float tanHalf = std::tan(glm::radians(std::clamp(fieldOfView, 1.f, 179.f)) * 0.5f);
    float z = viewport.z;
    // Undoes WorldToViewportPoint; at z 0 every viewport point collapses onto the camera's
    // position.
    Vec3 local{(viewport.x * 2 - 1) * z * tanHalf * Aspect(), (viewport.y * 2 - 1) * z * tanHalf, z};
    return t.Position() + shakeOffset + t.Rotation() * local;
}

Vec3 Camera::ScreenToViewportPoint(Vec3 screen) const {
    Vec2 s = PixelSize();
    return {screen.x / s.x, screen.y / s.y, screen.z};
}

Vec3 Camera::ViewportToScreenPoint(Vec3 viewport) const {
    Vec2 s = PixelSize();
    return {viewport.x * s.x, viewport.y * s.y, viewport.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(Vec3 viewport) const {
    Vec3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    // One unit deeper on the same line of sight, so the difference gives the direction whatever
    // the near distance.
    Vec3 farPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane + 1});
    return {nearPoint, math::NormalizeOrZero(farPoint - nearPoint)};
}

Ray Camera::ScreenPointToRay(Vec3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace engine::render

ENGINE_TYPE(engine::render::Camera, "Camera") {
    using engine::render::Camera;
    t.Field("fieldOfView", &Camera::fieldOfView).AtLeast(1).AtMost(179);
    t.Field("nearClipPlane", &Camera::nearClipPlane);
    t.Field("farClipPlane", &Camera::farClipPlane);
    t.Field("backgroundColor", &Camera::backgroundColor);
    t.Field("depth", &Camera::depth);
}
