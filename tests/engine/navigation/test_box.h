#pragma once
// A solid box shape for navigation tests, standing in for a physics collider.
#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_object.h"
#include "engine/core/shape_source.h"
#include "engine/core/world.h"

namespace navtest {

class TestBox : public engine::Component, public engine::ShapeSource {
public:
    engine::Vec3 size{1};
    bool solid = true;
    bool inwardWinding = false;  // some sources wind the other way; the mesh must not care

    void AppendWorldTriangles(std::vector<engine::Vec3>& vertices, std::vector<int>& indices) const override {
        const int base = static_cast<int>(vertices.size());
        const engine::Mat4& m = GetTransform().LocalToWorld();
        const engine::Vec3 h = size * 0.5f;
        for (int i = 0; i < 8; ++i) {
            engine::Vec3 local((i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z);
            vertices.push_back(engine::Vec3(m * engine::Vec4(local, 1)));
        }
        // Quads with cross(b - a, c - a) pointing out of the box.
        static constexpr std::array<std::array<int, 4>, 6> faces{{
            {0, 4, 6, 2}, {1, 3, 7, 5},  // -x, +x
            {0, 1, 5, 4}, {2, 6, 7, 3},  // -y, +y
            {0, 2, 3, 1}, {4, 5, 7, 6},  // -z, +z
        }};
        for (const auto& f : faces) {
            int tris[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
            for (auto& t : tris) {
                if (inwardWinding) std::swap(t[1], t[2]);
                for (int v : t) indices.push_back(base + v);
            }
        }
    }
    bool IsSolidShape() const override { return solid; }
};

/// A static box of `size` centred at `centre`.
inline TestBox& AddBox(engine::World& world, const std::string& name, engine::Vec3 centre, engine::Vec3 size,
                       bool isStatic = true) {
    engine::SceneObject& o = world.CreateObject(name);
    o.SetStatic(isStatic);
    o.GetTransform().SetPosition(centre);
    auto* box = o.AddComponent<TestBox>();
    box->size = size;
    return *box;
}

/// A 20 x 20 floor whose top is at y = 0.
inline TestBox& AddFloor(engine::World& world, engine::Vec3 size = {20, 1, 20}) {
    return AddBox(world, "Floor", {0, -size.y / 2, 0}, size);
}

}  // namespace navtest
