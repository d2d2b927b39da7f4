#pragma once
#include <optional>

#include "engine/core/math.h"

namespace engine {
class World;
}

namespace engine::ui {

/// A world point through the main camera: screen pixels (origin lower left) and depth in front of the
/// camera. Empty when there is no main camera or the point is behind it.
std::optional<Vec3> ProjectToScreen(World& world, Vec3 worldPoint);

}  // namespace engine::ui
