#pragma once
#include <vector>

#include "engine/physics/collider.h"

namespace engine::physics {

/// Convex hull of `vertices` (local space), or of a preset shape of `size` when `preset` is not None.
class MeshCollider : public Collider {
public:
    enum class Preset { None = 0, Box = 1, Cylinder = 2 };
    std::vector<Vec3> vertices;
    Preset preset = Preset::None;
    /// Extent of the preset shape (the cylinder stands along y; its diameter is size.x).
    Vec3 size{1};

    /// The hull's input points at scale 1 (the preset's corners or `vertices`).
    std::vector<Vec3> SourcePoints() const;

protected:
    std::unique_ptr<btCollisionShape> MakeShape(Vec3 scale) override;
    void AppendLocalSurface(std::vector<Vec3>& vertices, std::vector<int>& indices, Vec3 scale) const override;
    std::uint64_t ShapeKey() const override;
};

}  // namespace engine::physics
