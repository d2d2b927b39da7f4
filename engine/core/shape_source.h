#pragma once
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// Implemented by components with solid geometry (the physics colliders). Builders of derived data,
/// such as the navigation mesh, ask the shapes of static objects for their triangles without knowing
/// the physics module.
class ShapeSource {
public:
    virtual ~ShapeSource() = default;
    /// Appends the shape's surface in world space: triangles wound counter-clockwise seen from outside.
    virtual void AppendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& indices) const = 0;
    /// Triggers and disabled shapes answer false: they are not obstacles.
    virtual bool IsSolidShape() const = 0;
};

}  // namespace engine
