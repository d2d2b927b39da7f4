#pragma once
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::render {

/// One point of a spline, in world space.
struct SplinePoint {
    Vec3 position{0};
    /// The up of whatever is built along the spline here (a ribbon lies square to it).
    Vec3 normal{0, 1, 0};
    /// Width factor of what is built here.
    float size = 1;
    Color color{1, 1, 1, 1};
};

/// Where a query met the spline: the nearest place on the curve, with the point values there.
struct SplineHit {
    SplinePoint point;
    float distance = std::numeric_limits<float>::infinity();
};

/// An ordered list of points in world space and the smooth curve through them (Catmull-Rom, with
/// `subdivisions` samples per span between two points). Points are added at the end and removed
/// from the front, as a trail grows and fades. Scene data may give the first points (at least two).
class Spline : public Component {
public:
    /// The points from the scene file; at run time change them through the operations below, which
    /// tell the builders along the spline (Version()).
    std::vector<SplinePoint> points;
    /// Samples per span. [Limits: 1..32; 1 draws straight lines between the points]
    int subdivisions = 4;

    std::size_t PointCount() const { return points.size(); }
    const SplinePoint& Point(std::size_t index) const { return points[index]; }
    void AddPoint(const SplinePoint& point);
    /// Removes the first point; nothing when empty.
    void RemoveOldest();
    void Clear();
    void SetPoints(std::vector<SplinePoint> list);
    /// Grows with every change of the points.
    std::uint64_t Version() const { return _version; }

    /// The curve as a polyline: every point and `subdivisions - 1` between each pair, with normal,
    /// size and colour blended along; coincident neighbours are merged. Fewer than two points give
    /// the points as they are. Cached until the points change.
    const std::vector<SplinePoint>& Samples() const;
    /// The nearest place on the curve to a world point; distance infinite with fewer than two points.
    SplineHit Closest(Vec3 worldPoint) const;
    /// Whether a world point lies on the band `halfWidth` x size to each side of the curve (measured
    /// square to the point normal), within `height` of it along the normal. False with fewer than two
    /// points.
    bool IsWithin(Vec3 worldPoint, float halfWidth, float height) const;

    void OnCreated() override;

private:
    void Changed() { ++_version; }
    std::uint64_t _version = 1;
    mutable std::uint64_t _sampledVersion = 0;
    mutable int _sampledSubdivisions = 0;
    mutable std::vector<SplinePoint> _samples;
};

}  // namespace engine::render
