#pragma once
#include "engine/physics/collider.h"

namespace engine::physics {

/// Sphere of `radius`, scaled by the largest axis of the object's scale.
class SphereCollider : public Collider {
public:
    float radius = 0.5f;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) override;
    Vec3 LocalClosestPoint(Vec3 local, Vec3 scale) const override;
    void AppendLocalSurface(std::vector<Vec3>& vertices, std::vector<int>& indices, Vec3 scale) const override;
    std::uint64_t ShapeKey() const override;
};

}  // namespace engine::physics
