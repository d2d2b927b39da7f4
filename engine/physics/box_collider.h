#pragma once
#include "engine/physics/collider.h"

namespace engine::physics {

/// Solid or trigger box. `size` is the full extent on each local axis.
class BoxCollider : public Collider {
public:
    Vec3 size{1};

protected:
    std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) override;
    Vec3 LocalClosestPoint(Vec3 local, Vec3 scale) const override;
    void AppendLocalSurface(std::vector<Vec3>& vertices, std::vector<int>& indices, Vec3 scale) const override;
    std::uint64_t ShapeKey() const override;
};

}  // namespace engine::physics
