#pragma once
#include <optional>

#include "engine/core/math.h"

namespace engine {
class World;
}
namespace engine::render {
class Camera;
}

namespace engine::ui {

/// A world point through the main camera: screen pixels (origin lower left) and depth in front of the
/// camera. Empty when there is no main camera or the point is behind it.
std::optional<Vec3> ProjectToScreen(World& world, Vec3 worldPoint);

/// ProjectToScreen for many points while nothing moves (one UI walk): the main camera, its frame and
/// the screen are read once, where each single call finds them again (a health bar per unit asks
/// twice a frame). Gives exactly what ProjectToScreen gives.
class ScreenProjector {
public:
    explicit ScreenProjector(World& world);
    std::optional<Vec3> Project(Vec3 worldPoint) const;

private:
    bool _camera = false;
    Quat _toView{1, 0, 0, 0};
    Vec3 _eye{0};
    float _tanHalf = 1, _aspect = 1;
    Vec2 _pixels{1};
};

}  // namespace engine::ui
