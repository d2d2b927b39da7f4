#include "engine/physics/box_collider.h"

#include <algorithm>

#include "engine/core/type_registry.h"

namespace engine::physics {

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(Vec3 scale) {
    Vec3 s = size * scale;
    if (s.x <= 0 || s.y <= 0 || s.z <= 0) {
        WarnBadSize("BoxCollider", "size");
        s = glm::max(s, Vec3(kMinSize));
    }
    Vec3 half = s * 0.5f;
    auto shape = std::make_unique<btBoxShape>(btVector3(half.x, half.y, half.z));
    // The default margin (4 cm) would swallow small boxes; the box keeps its extent either way.
    shape->setMargin(std::min(0.04f, 0.25f * std::min({half.x, half.y, half.z})));
    return shape;
}

void BoxCollider::AppendLocalSurface(std::vector<Vec3>& v, std::vector<int>& idx, Vec3 scale) const {
    Vec3 h = glm::max(size * scale, Vec3(kMinSize)) * 0.5f;
    const int base = static_cast<int>(v.size());
    for (int i = 0; i < 8; ++i) v.push_back({(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z});
    static const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (auto& f : faces) {
        for (int k : {f[0], f[1], f[2], f[0], f[2], f[3]}) idx.push_back(base + k);
    }
}

Vec3 BoxCollider::LocalClosestPoint(Vec3 local, Vec3 scale) const {
    Vec3 h = glm::max(size * scale, Vec3(kMinSize)) * 0.5f;
    return glm::clamp(local, -h, h);
}

std::uint64_t BoxCollider::ShapeKey() const { return HashBytes(&size, sizeof size, HashBytes(&center, sizeof center)); }

}  // namespace engine::physics

ENGINE_TYPE(engine::physics::BoxCollider, "BoxCollider") {
    t.Base<engine::physics::Collider>();
    t.Field("size", &engine::physics::BoxCollider::size);
}
