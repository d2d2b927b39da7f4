/*
 * Gathers the triangles of the level's static solid shapes and works out where solids standing on
 * other shapes must be cut out of the ground. Collect feeds each shape it finds to AddShape, which
 * appends vertices and consistently turned triangles to flat arrays and records the shape's box,
 * vertex range and closedness. Finish then compares the recorded shapes in pairs and leaves a
 * convex outline with a height range for each obstacle. It must run after the shapes are added,
 * since it reads their vertices back from the shared array.
 */
#include "engine/navigation/nav_geometry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/shape_source.h"
#include "engine/core/world.h"

namespace engine::navigation {

namespace {

float Cross2(Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

/// Convex hull of points in the plane (monotone chain), counter-clockwise, without repeated points.
std::vector<Vec2> ConvexHull(std::vector<Vec2> pts) {
    std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    if (pts.size() < 3) return pts;
    std::vector<Vec2> hull(2 * pts.size());
    std::size_t k = 0;
    // Lower chain, left to right. A point is popped unless the next one makes a strict left turn,
    // so collinear points go too. For the unit square this leaves (0,0), (1,0), (1,1).
    for (std::size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && Cross2(hull[k - 2], hull[k - 1], pts[i]) <= 0) --k;
        hull[k++] = pts[i];
    }
    // Upper chain, right to left. The bound t keeps the pops from eating into the finished lower
    // chain.
    for (std::size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross2(hull[k - 2], hull[k - 1], pts[i - 1]) <= 0) --k;
        hull[k++] = pts[i - 1];
    }
    // The upper chain ends on the starting point again, so the last entry is dropped. Points on
    // one line leave just two entries, which Finish discards.
    hull.resize(k - 1);
    return hull;
}

bool FootprintsOverlap(const Vec3& aMin, const Vec3& aMax, const Vec3& bMin, const Vec3& bMax) {
    // Strict comparisons: boxes that merely share an edge, such as x 0 to 1 and x 1 to 2, do not
    // overlap.
    return aMin.x < bMax.x && aMax.x > bMin.x && aMin.z < bMax.z && aMax.z > bMin.z;
}

}  // namespace

void NavGeometry::AddShape(const std::vector<Vec3>& vertices, const std::vector<int>& indices) {
    if (vertices.empty() || indices.size() < 3) return;
    Shape shape;
    shape.min = shape.max = vertices[0];
    Vec3 centre(0);
    for (const Vec3& v : vertices) {
        shape.min = glm::min(shape.min, v);
        shape.max = glm::max(shape.max, v);
        centre += v;
    }
    centre /= static_cast<float>(vertices.size());

    const std::size_t triCount = indices.size() / 3;
    auto valid = [&](int i) { return i >= 0 && static_cast<std::size_t>(i) < vertices.size(); };
    // Six times the signed volume seen from the centre: positive when cross(b - a, c - a) points out.
    double volume6 = 0;
    for (std::size_t t = 0; t < triCount; ++t) {
        int a = indices[t * 3], b = indices[t * 3 + 1], c = indices[t * 3 + 2];
        if (!valid(a) || !valid(b) || !valid(c)) continue;
        volume6 += glm::dot(vertices[a] - centre, glm::cross(vertices[b] - centre, vertices[c] - centre));
    }
    const Vec3 extent = shape.max - shape.min;
    const double boxVolume = static_cast<double>(extent.x) * extent.y * extent.z;
    // A flat or tilted plane has its centre in its own plane, so its volume is about zero however
    // large its box is. A unit cube gives volume6 = 6, the full box, and counts as closed.
    shape.closed = boxVolume > 1e-9 && std::abs(volume6) / 6.0 > 0.01 * boxVolume;
    const bool flipAll = shape.closed && volume6 < 0;

    // Must be read before the vertices are appended, because VertexCount is derived from the same
    // array.
    shape.firstVertex = VertexCount();
    shape.vertexCount = static_cast<int>(vertices.size());
    for (const Vec3& v : vertices) _verts.insert(_verts.end(), {v.x, v.y, v.z});
    for (std::size_t t = 0; t < triCount; ++t) {
        int a = indices[t * 3], b = indices[t * 3 + 1], c = indices[t * 3 + 2];
        if (!valid(a) || !valid(b) || !valid(c)) continue;
        bool flip = flipAll;
        // Open shapes are turned triangle by triangle. A closed shape is turned as a whole, so its
        // triangles must already agree with each other.
        if (!shape.closed) flip = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]).y < 0;
        if (flip) std::swap(b, c);
        _tris.insert(_tris.end(), {shape.firstVertex + a, shape.firstVertex + b, shape.firstVertex + c});
    }

    // The first shape sets the bounds outright; merging with the default zero box would pull the
    // origin in.
    if (_shapes.empty()) {
        _min = shape.min;
        _max = shape.max;
    } else {
        _min = glm::min(_min, shape.min);
        _max = glm::max(_max, shape.max);
    }
    _shapes.push_back(shape);
}

void NavGeometry::Finish(float climb, float cellHeight) {
    _obstacles.clear();
    for (std::size_t i = 0; i < _shapes.size(); ++i) {
        const Shape& a = _shapes[i];
        if (!a.closed || a.max.y - a.min.y <= climb) continue;
        // Standing on another shape: its base lies within that shape's height (or just above its top),
        // and it rises more than a step above that top. The highest such support is the ground it cuts.
        bool stands = false;
        float groundTop = 0;
        for (std::size_t j = 0; j < _shapes.size(); ++j) {
            const Shape& b = _shapes[j];
            if (i == j || !FootprintsOverlap(a.min, a.max, b.min, b.max)) continue;
            if (a.min.y < b.min.y - cellHeight || a.min.y > b.max.y + climb) continue;
            if (a.max.y <= b.max.y + climb) continue;
            if (!stands || b.max.y > groundTop) groundTop = b.max.y;
            stands = true;
        }
        if (!stands) continue;
        std::vector<Vec2> pts;
        pts.reserve(a.vertexCount);
        for (int v = 0; v < a.vertexCount; ++v) {
            const float* p = &_verts[(a.firstVertex + v) * 3];
            pts.emplace_back(p[0], p[2]);
        }
        Footprint f;
        f.hull = ConvexHull(std::move(pts));
        if (f.hull.size() < 3) continue;
        // With a climb of 0.5 and cells 0.2 high, a crate from y 0 to 2 on a floor with its top at
        // 0 cuts from -0.2 to 2.4. Taking the lower of base and ground also covers a crate that is
        // sunk in or hovers slightly.
        f.minY = std::min(a.min.y, groundTop) - cellHeight;
        f.maxY = a.max.y + cellHeight * 2;
        _obstacles.push_back(std::move(f));
    }
}

NavGeometry NavGeometry::Collect(const World& world) {
    NavGeometry geometry;
    std::vector<Vec3> vertices;
    std::vector<int> indices;
    world.ForEachObject([&](SceneObject& object) {
        if (!object.IsStatic() || !object.ActiveInHierarchy() || object.IsDestroying()) return;
        for (const auto& component : object.Components()) {
            if (component->IsDestroyed() || !component->Enabled()) continue;
            auto* source = dynamic_cast<const ShapeSource*>(component.get());
            if (!source || !source->IsSolidShape()) continue;
            // The buffers are shared by all components and the source appends to them, so
            // leftovers would be added twice.
            vertices.clear();
            indices.clear();
            source->AppendWorldTriangles(vertices, indices);
            geometry.AddShape(vertices, indices);
        }
    });
    return geometry;
}

}  // namespace engine::navigation
