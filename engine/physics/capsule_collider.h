#pragma once
#include "engine/physics/collider.h"

namespace engine::physics {

/// Capsule along a local axis (`direction`: 0 = x, 1 = y, 2 = z); `height` includes both caps.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.f;
    int direction = 1;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) override;
    Vec3 LocalClosestPoint(Vec3 local, Vec3 scale) const override;
    void AppendLocalSurface(std::vector<Vec3>& vertices, std::vector<int>& indices, Vec3 scale) const override;
    std::uint64_t ShapeKey() const override;
};

}  // namespace engine::physics
