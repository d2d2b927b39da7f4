#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::render {

/// A ray in world space; `direction` has length 1.
struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// A perspective camera at its object's transform, looking along the object's forward (+z).
/// Screen points are in pixels of the screen in use (InputSystem::ScreenSize: the window's drawable
/// size, or the headless size), origin at the lower left, y up; their z is the distance along the
/// camera's forward axis in world units. Viewport points are the same on a 0..1 square.
class Camera : public Component {
public:
    float fieldOfView = 60;       ///< vertical, degrees [Limits: 1..179]
    float nearClipPlane = 0.3f;   ///< world units, > 0
    float farClipPlane = 1000;    ///< world units, > near
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    int depth = 0;                ///< cameras draw in increasing depth; only the first active one draws now
    /// World units added to the position the camera sees from (a camera shake): the view and the
    /// projections of points (world-space UI shakes along) use it, the transform does not, so whatever
    /// places the camera (the brain, a follower) is not fought and nothing accumulates; zero when still.
    Vec3 shakeOffset{0};

    /// The first active and enabled camera on an object tagged "MainCamera"; null when there is none.
    /// The answer is kept while it stays such a camera (a second main camera added later does not
    /// take over until the first one stops being one).
    static Camera* Main(World& world);

    /// Screen size in pixels this camera projects onto.
    Vec2 PixelSize() const;
    float Aspect() const;

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    /// Projection for a given aspect ratio (the renderer passes its own target's).
    Mat4 ProjectionMatrix(float aspect) const;

    Vec3 WorldToScreenPoint(Vec3 world) const;
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    Vec3 WorldToViewportPoint(Vec3 world) const;
    Vec3 ViewportToWorldPoint(Vec3 viewport) const;
    Vec3 ScreenToViewportPoint(Vec3 screen) const;
    Vec3 ViewportToScreenPoint(Vec3 viewport) const;
    /// The ray from the near plane through a screen point (z ignored).
    Ray ScreenPointToRay(Vec3 screen) const;
    Ray ViewportPointToRay(Vec3 viewport) const;
};

}  // namespace engine::render
