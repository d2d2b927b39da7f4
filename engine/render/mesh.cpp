#include "engine/render/mesh.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Builder {
    std::vector<MeshVertex> v;
    // Outward direction of flat shapes (plane, quad); zero for closed shapes around the origin, where
    // the centroid tells outside from inside.
    Vec3 outward{0};
    // Every triangle is ordered so that cross(b - a, c - a) points outward: clockwise seen from
    // outside in the left-handed world, which the GL back end takes as its front face.
    void Tri(Vec3 a, Vec3 b, Vec3 c, Vec2 ua = {0, 0}, Vec2 ub = {1, 0}, Vec2 uc = {1, 1}) {
        Vec3 n = math::NormalizeOrZero(glm::cross(b - a, c - a));
        Vec3 hint = glm::dot(outward, outward) > 0 ? outward : (a + b + c) / 3.f;
        if (glm::dot(n, hint) < 0) {
            std::swap(b, c);
            std::swap(ub, uc);
            n = -n;
        }
        v.push_back({a, n, n, ua});
        v.push_back({b, n, n, ub});
        v.push_back({c, n, n, uc});
    }
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {  // a b c d clockwise from outside
        Tri(a, b, c, {0, 0}, {0, 1}, {1, 1});
        Tri(a, c, d, {0, 0}, {1, 1}, {1, 0});
    }
};

void BuildBox(Builder& b) {
    const float h = 0.5f;
    Vec3 p[8] = {{-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h}};
    b.Quad(p[0], p[3], p[2], p[1]);  // -z
    b.Quad(p[5], p[6], p[7], p[4]);  // +z
    b.Quad(p[4], p[7], p[3], p[0]);  // -x
    b.Quad(p[1], p[2], p[6], p[5]);  // +x
    b.Quad(p[3], p[7], p[6], p[2]);  // +y
    b.Quad(p[4], p[0], p[1], p[5]);  // -y
}

void BuildPlane(Builder& b) {
    const float h = 0.5f;
    b.outward = math::Up;
    b.Quad({-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h});
}

void BuildQuad(Builder& b) {  // facing -z (toward a camera looking along +z)
    const float h = 0.5f;
    b.outward = -math::Forward;
    b.Quad({-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0});
}

Vec3 Ring(float angle, float radius, float y) { return {std::sin(angle) * radius, y, std::cos(angle) * radius}; }

// A surface of revolution from a profile of (radius, y) pairs, bottom to top; zero radii close the ends.
void BuildLathe(Builder& b, const std::vector<Vec2>& profile, int segments) {
    segments = std::max(segments, 3);
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        for (int s = 0; s < segments; ++s) {
            float a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments;
            Vec3 p00 = Ring(a0, profile[i].x, profile[i].y), p01 = Ring(a1, profile[i].x, profile[i].y);
            Vec3 p10 = Ring(a0, profile[i + 1].x, profile[i + 1].y), p11 = Ring(a1, profile[i + 1].x, profile[i + 1].y);
            if (profile[i].x > 1e-6f) b.Tri(p00, p10, p01);
            if (profile[i + 1].x > 1e-6f) b.Tri(p01, p10, p11);
        }
    }
}

void BuildCylinder(Builder& b, int segments, bool cone) {
    BuildLathe(b, {{0, -0.5f}, {0.5f, -0.5f}, {cone ? 0.f : 0.5f, 0.5f}, {0, 0.5f}}, segments);
}

void BuildSphere(Builder& b, int segments, float cylinderHalf) {
    // Capsule: two hemispheres of radius 0.5 * scale pushed apart; `cylinderHalf` 0 gives a sphere.
    int rings = std::max(segments / 2, 3);
    if (rings % 2) ++rings;
    float radius = 0.5f - cylinderHalf;
    std::vector<Vec2> profile;
    for (int r = 0; r <= rings; ++r) {
        float phi = -kPi / 2 + kPi * r / rings;
        float y = std::sin(phi) * radius + (r < rings / 2 ? -cylinderHalf : (r > rings / 2 ? cylinderHalf : 0));
        float rad = std::cos(phi) * radius;
        if (r == 0 || r == rings) rad = 0;
        if (r == rings / 2 && cylinderHalf > 0) {
            profile.push_back({rad, -cylinderHalf});
            profile.push_back({rad, cylinderHalf});
            continue;
        }
        profile.push_back({rad, y});
    }
    BuildLathe(b, profile, segments);
}

}  // namespace

void Mesh::SetTriangles(std::vector<MeshVertex> vertices) {
    vertices.resize(vertices.size() / 3 * 3);
    for (std::size_t i = 0; i < vertices.size(); i += 3) {
        if (glm::dot(vertices[i].normal, vertices[i].normal) > 0) continue;
        Vec3 n = math::NormalizeOrZero(
            glm::cross(vertices[i + 1].position - vertices[i].position, vertices[i + 2].position - vertices[i].position));
        for (int k = 0; k < 3; ++k) vertices[i + k].normal = n;
    }
    _vertices = std::move(vertices);
    ComputeSmoothNormalsAndBounds();
    ++_version;
}

void Mesh::SetTrianglesAsGiven(std::vector<MeshVertex> vertices) {
    vertices.resize(vertices.size() / 3 * 3);
    _vertices = std::move(vertices);
    ComputeBounds();
    ++_version;
}

void Mesh::ComputeBounds() {
    _min = _max = _vertices.empty() ? Vec3(0) : _vertices[0].position;
    for (const MeshVertex& v : _vertices) {
        _min = glm::min(_min, v.position);
        _max = glm::max(_max, v.position);
    }
}

void Mesh::ComputeSmoothNormalsAndBounds() {
    std::map<std::tuple<int, int, int>, Vec3> sums;
    auto key = [](Vec3 p) {
        return std::make_tuple(static_cast<int>(std::lround(p.x * 1e4f)), static_cast<int>(std::lround(p.y * 1e4f)),
                               static_cast<int>(std::lround(p.z * 1e4f)));
    };
    _min = Vec3(0);
    _max = Vec3(0);
    for (std::size_t i = 0; i < _vertices.size(); ++i) {
        const auto& vx = _vertices[i];
        sums[key(vx.position)] += vx.normal;
        _min = i == 0 ? vx.position : glm::min(_min, vx.position);
        _max = i == 0 ? vx.position : glm::max(_max, vx.position);
    }
    for (auto& vx : _vertices) {
        Vec3 n = math::NormalizeOrZero(sums[key(vx.position)]);
        vx.smoothNormal = glm::dot(n, n) > 0 ? n : vx.normal;
    }
}

void Mesh::SetRibbon(const std::vector<Vec3>& points, float width, Vec3 up) {
    std::vector<MeshVertex> out;
    if (points.size() >= 2) {
        const float half = width * 0.5f;
        float total = 0;
        std::vector<float> along(points.size(), 0);
        for (std::size_t i = 1; i < points.size(); ++i) along[i] = total += glm::length(points[i] - points[i - 1]);
        auto side = [&](std::size_t i) {
            Vec3 dir = points[std::min(i + 1, points.size() - 1)] - points[i == 0 ? 0 : i - 1];
            Vec3 s = math::NormalizeOrZero(glm::cross(up, dir));
            return s * half;
        };
        Vec3 n = math::NormalizeOrZero(up);
        for (std::size_t i = 0; i + 1 < points.size(); ++i) {
            Vec3 s0 = side(i), s1 = side(i + 1);
            float u0 = total > 0 ? along[i] / total : 0, u1 = total > 0 ? along[i + 1] / total : 1;
            MeshVertex a{points[i] - s0, n, n, {u0, 0}}, b{points[i] + s0, n, n, {u0, 1}};
            MeshVertex c{points[i + 1] + s1, n, n, {u1, 1}}, d{points[i + 1] - s1, n, n, {u1, 0}};
            out.insert(out.end(), {a, c, b, a, d, c});  // clockwise seen from `up`
        }
    }
    _vertices = std::move(out);
    ComputeSmoothNormalsAndBounds();
    ++_version;
}

std::shared_ptr<Mesh> Mesh::Create(MeshKind kind, int segments) {
    static const char* names[] = {"box", "sphere", "cylinder", "capsule", "plane", "cone", "quad"};
    auto mesh = std::make_shared<Mesh>(names[static_cast<int>(kind)]);
    Builder b;
    switch (kind) {
        case MeshKind::Box: BuildBox(b); break;
        case MeshKind::Sphere: BuildSphere(b, segments, 0); break;
        case MeshKind::Cylinder: BuildCylinder(b, segments, false); break;
        case MeshKind::Capsule: BuildSphere(b, segments, 0.25f); break;
        case MeshKind::Plane: BuildPlane(b); break;
        case MeshKind::Cone: BuildCylinder(b, segments, true); break;
        case MeshKind::Quad: BuildQuad(b); break;
    }
    mesh->_vertices = std::move(b.v);
    mesh->ComputeSmoothNormalsAndBounds();
    return mesh;
}

std::shared_ptr<Mesh> Mesh::Shared(MeshKind kind) {
    return Shared(kind, kind == MeshKind::Sphere || kind == MeshKind::Capsule ? 14 : 16);
}

std::shared_ptr<Mesh> Mesh::Shared(MeshKind kind, int segments) {
    static std::mutex mutex;
    static std::map<std::pair<MeshKind, int>, std::shared_ptr<Mesh>> cache;
    std::lock_guard lock(mutex);
    auto& slot = cache[{kind, segments}];
    if (!slot) slot = Create(kind, segments);
    return slot;
}

bool Mesh::KindFromName(const std::string& name, MeshKind& kind) {
    static const std::pair<const char*, MeshKind> table[] = {
        {"box", MeshKind::Box},         {"cube", MeshKind::Box},   {"sphere", MeshKind::Sphere},
        {"cylinder", MeshKind::Cylinder}, {"capsule", MeshKind::Capsule}, {"plane", MeshKind::Plane},
        {"cone", MeshKind::Cone},       {"quad", MeshKind::Quad}};
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& [n, k] : table)
        if (lower == n) {
            kind = k;
            return true;
        }
    return false;
}

}  // namespace engine::render
