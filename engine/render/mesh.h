#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine::render {

/// One corner of a triangle. Meshes are flat shaded: each triangle has its own three vertices and the
/// face normal. `smoothNormal` is the average over every face meeting at that position; the outline
/// pass pushes the hull out along it so the hull stays closed at hard edges. `color` multiplies the
/// material's base colour (white, so meshes that set none look as their material says).
struct MeshVertex {
    Vec3 position;
    Vec3 normal;
    Vec3 smoothNormal;
    Vec2 uv;
    Vec4 color{1};
};

/// The shapes made in code, centred on the origin. At size 1 each spans 1 unit across and tall (a box
/// spans -0.5..0.5), except the capsule: 0.5 across and 1 tall; the plane and quad are flat.
enum class MeshKind { Box = 0, Sphere = 1, Cylinder = 2, Capsule = 3, Plane = 4, Cone = 5, Quad = 6 };

/// Triangle geometry kept on the CPU; the GL back end uploads it on first use and again whenever the
/// version changes (ribbons are rewritten every frame).
class Mesh {
public:
    explicit Mesh(std::string name = {}) : _name(std::move(name)) {}

    const std::string& Name() const { return _name; }
    /// Three vertices per triangle.
    const std::vector<MeshVertex>& Vertices() const { return _vertices; }
    std::size_t TriangleCount() const { return _vertices.size() / 3; }
    std::uint64_t Version() const { return _version; }
    /// Axis-aligned bounds in object space.
    Vec3 BoundsMin() const { return _min; }
    Vec3 BoundsMax() const { return _max; }

    /// Replaces the triangles (three vertices each, face normals filled in when zero) and bumps the version.
    void SetTriangles(std::vector<MeshVertex> vertices);
    /// As SetTriangles, with the normals and smooth normals taken as given (meshes rebuilt often, whose
    /// builder knows them, skip the search for shared corners).
    void SetTrianglesAsGiven(std::vector<MeshVertex> vertices);

    /// Rewrites this mesh as a flat ribbon through `points` (world or object units), `width` across,
    /// lying in the plane whose normal is `up`; uv.x runs 0..1 along the ribbon. Fewer than two
    /// points leave it empty.
    void SetRibbon(const std::vector<Vec3>& points, float width, Vec3 up = math::Up);

    /// A new mesh of that shape. `segments` is the number of sides around (cylinder, cone, sphere, capsule).
    static std::shared_ptr<Mesh> Create(MeshKind kind, int segments = 12);
    /// The shared unit mesh of a kind (size 1), made once; renderers scale it.
    static std::shared_ptr<Mesh> Shared(MeshKind kind);
    /// The shared unit mesh of a kind with that many sides around, made once, so renderers asking for
    /// the same shape draw it instanced. Never to be rewritten (make one with Create for that).
    static std::shared_ptr<Mesh> Shared(MeshKind kind, int segments);
    /// Kind by name ("box", "sphere", "cylinder", "capsule", "plane", "cone", "quad"); false when unknown.
    static bool KindFromName(const std::string& name, MeshKind& kind);

private:
    void ComputeSmoothNormalsAndBounds();
    void ComputeBounds();
    std::string _name;
    std::vector<MeshVertex> _vertices;
    std::uint64_t _version = 1;
    Vec3 _min{0}, _max{0};
};

}  // namespace engine::render
