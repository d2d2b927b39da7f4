#pragma once
#include <vector>

#include "engine/core/math.h"

namespace engine {
class World;
}

namespace engine::navigation {

/// The static level as the mesh builder sees it: world triangles facing out of their shapes, and the
/// footprints of solids that stand on other shapes and rise above the agent's climb. The tops and the
/// insides of such solids are not ground: without the footprints a closed box taller than an agent
/// would leave a walkable island on its lid (and, when hollow, one under it).
class NavGeometry {
public:
    struct Footprint {
        std::vector<Vec2> hull;  ///< convex outline in (x, z), counter-clockwise
        float minY = 0;          ///< spans whose floor lies in [minY, maxY] are cut
        float maxY = 0;
    };

    /// Adds one convex shape (a collider's surface). Winding is made consistent here: a closed shape is
    /// turned so its triangles face outward, an open one (a plane) so its triangles face up.
    void AddShape(const std::vector<Vec3>& vertices, const std::vector<int>& indices);
    /// Works out which shapes are obstacles standing on others; call once, after the last AddShape.
    /// [Unit: wu] `climb` is the agent's step height, `cellHeight` the vertical voxel size.
    void Finish(float climb, float cellHeight);

    /// Shapes of the static objects of the loaded scenes: active objects marked static, components that
    /// are shape sources and answer solid.
    static NavGeometry Collect(const World& world);

    bool Empty() const { return _tris.empty(); }
    const std::vector<float>& Vertices() const { return _verts; }  ///< (x, y, z) per vertex
    const std::vector<int>& Triangles() const { return _tris; }    ///< 3 indices per triangle
    int VertexCount() const { return static_cast<int>(_verts.size() / 3); }
    int TriangleCount() const { return static_cast<int>(_tris.size() / 3); }
    const std::vector<Footprint>& Obstacles() const { return _obstacles; }
    Vec3 BoundsMin() const { return _min; }
    Vec3 BoundsMax() const { return _max; }

private:
    struct Shape {
        Vec3 min, max;
        int firstVertex = 0, vertexCount = 0;
        bool closed = false;
    };

    std::vector<float> _verts;
    std::vector<int> _tris;
    std::vector<Shape> _shapes;
    std::vector<Footprint> _obstacles;
    Vec3 _min{0}, _max{0};
};

}  // namespace engine::navigation
