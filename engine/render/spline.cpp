/*
 * Keeps a list of control points and answers questions about the smooth curve through them. Edits
 * made through the methods raise a version number; Samples compares it with the version it last
 * built from and recomputes the polyline only when it differs. Closest searches that polyline, and
 * IsWithin judges the place Closest returns, so both are as exact as the subdivisions allow.
 */
#include "engine/render/spline.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace engine::render {
namespace {

constexpr int kMaxSubdivisions = 32;

/// Uniform Catmull-Rom between p1 and p2 at t in [0, 1].
Vec3 CatmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float t) {
    // The curve passes through its inner points: t = 0 leaves p1 and t = 1 leaves p2, while p0 and
    // p3 only shape the tangents.
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * ((2.f * p1) + (p2 - p0) * t + (2.f * p0 - 5.f * p1 + 4.f * p2 - p3) * t2 +
                   (3.f * p1 - p0 - 3.f * p2 + p3) * t3);
}

SplinePoint Blend(const SplinePoint& a, const SplinePoint& b, float t) {
    SplinePoint p;
    p.position = glm::mix(a.position, b.position, t);
    p.normal = math::NormalizeOrZero(glm::mix(a.normal, b.normal, t));
    // Opposite normals cancel out halfway, which leaves no direction; the first point's normal
    // stands in.
    if (glm::dot(p.normal, p.normal) == 0) p.normal = a.normal;
    p.size = a.size + (b.size - a.size) * t;
    p.color = engine::Lerp(a.color, b.color, t);
    return p;
}

}  // namespace

void Spline::OnCreated() {
    if (points.size() == 1) {
        Log::Error("Spline on \"" + Owner().Name() + "\": points has 1 point, needs at least 2; the spline starts empty");
        points.clear();
    }
    if (subdivisions < 1 || subdivisions > kMaxSubdivisions) {
        Log::Error("Spline on \"" + Owner().Name() + "\": subdivisions is " + std::to_string(subdivisions) +
                   ", must be 1 to 32; using " + std::to_string(std::clamp(subdivisions, 1, kMaxSubdivisions)));
        subdivisions = std::clamp(subdivisions, 1, kMaxSubdivisions);
    }
    Changed();
}

void Spline::AddPoint(const SplinePoint& point) {
    points.push_back(point);
    Changed();
}

void Spline::RemoveOldest() {
    if (points.empty()) return;
    points.erase(points.begin());
    Changed();
}

void Spline::Clear() {
    points.clear();
    Changed();
}

void Spline::SetPoints(std::vector<SplinePoint> list) {
    points = std::move(list);
    Changed();
}

const std::vector<SplinePoint>& Spline::Samples() const {
    const int steps = std::clamp(subdivisions, 1, kMaxSubdivisions);
    // The subdivisions are a public field that can change without raising the version, so they are
    // compared too. The sampled version starts at 0 and the real one at 1, which forces the first
    // build.
    if (_sampledVersion == _version && _sampledSubdivisions == steps) return _samples;
    _sampledVersion = _version;
    _sampledSubdivisions = steps;
    _samples.clear();
    // Trails start with points laid on top of each other: such a span would only loop in place.
    std::vector<const SplinePoint*> control;
    for (const SplinePoint& p : points) {
        // The later of two coincident points replaces the earlier, so its normal, size and colour
        // win.
        if (!control.empty() && glm::distance(control.back()->position, p.position) < 1e-5f)
            control.back() = &p;
        else
            control.push_back(&p);
    }
    const std::size_t n = control.size();
    if (n < 2) {
        for (const SplinePoint* p : control) _samples.push_back(*p);
        return _samples;
    }
    // Three distinct points with 4 steps give 2 * 4 + 1 = 9 samples.
    _samples.reserve((n - 1) * static_cast<std::size_t>(steps) + 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // The first and last spans have no outer neighbour, so the end point is used twice.
        const Vec3 p0 = control[i == 0 ? 0 : i - 1]->position, p1 = control[i]->position;
        const Vec3 p2 = control[i + 1]->position, p3 = control[std::min(i + 2, n - 1)]->position;
        for (int s = 0; s < steps; ++s) {
            const float t = static_cast<float>(s) / static_cast<float>(steps);
            SplinePoint p = Blend(*control[i], *control[i + 1], t);
            // Blend mixes the position in a straight line; the curve's position replaces it, and
            // the other values stay.
            p.position = CatmullRom(p0, p1, p2, p3, t);
            _samples.push_back(p);
        }
    }
    // The spans stop short of t = 1, so the last point is added here.
    _samples.push_back(*control.back());
    return _samples;
}

SplineHit Spline::Closest(Vec3 worldPoint) const {
    SplineHit best;
    if (points.size() < 2) return best;
    const std::vector<SplinePoint>& samples = Samples();
    // Two or more points may still merge into one sample, which has no segment to search.
    if (samples.size() == 1) {
        best.point = samples[0];
        best.distance = glm::distance(worldPoint, samples[0].position);
        return best;
    }
    for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
        const Vec3 a = samples[i].position, ab = samples[i + 1].position - a;
        const float len2 = glm::dot(ab, ab);
        // Projects the point onto the segment and clamps to its ends. With ab = (4, 0, 0) and an
        // offset of (1, 3, 0), t is 4 / 16 = 0.25. A segment without length uses its start.
        const float t = len2 > 0 ? math::Clamp01(glm::dot(worldPoint - a, ab) / len2) : 0.f;
        const float d = glm::distance(worldPoint, a + ab * t);
        if (d < best.distance) {
            best.distance = d;
            best.point = Blend(samples[i], samples[i + 1], t);
            best.point.position = a + ab * t;
        }
    }
    return best;
}

bool Spline::IsWithin(Vec3 worldPoint, float halfWidth, float height) const {
    const SplineHit hit = Closest(worldPoint);
    if (!(hit.distance < std::numeric_limits<float>::infinity())) return false;
    const Vec3 offset = worldPoint - hit.point.position;
    const float up = glm::dot(offset, hit.point.normal);
    // What remains after taking out the part along the normal includes any distance past the
    // curve's ends, so the band reaches beyond them too.
    const float across = glm::length(offset - hit.point.normal * up);
    return std::abs(up) <= height && across <= halfWidth * hit.point.size;
}

}  // namespace engine::render

ENGINE_TYPE(engine::render::SplinePoint, "SplinePoint") {
    using P = engine::render::SplinePoint;
    t.Field("position", &P::position);
    t.Field("normal", &P::normal);
    t.Field("size", &P::size);
    t.Field("color", &P::color);
}

ENGINE_TYPE(engine::render::Spline, "Spline") {
    using S = engine::render::Spline;
    t.Field("points", &S::points);
    t.Field("subdivisions", &S::subdivisions);
}
