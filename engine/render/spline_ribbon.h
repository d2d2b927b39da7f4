#pragma once
#include <cstdint>
#include <memory>

#include "engine/render/mesh_renderer.h"

namespace engine::render {

class Spline;

/// Draws a flat ribbon along the Spline on the same object: `width` x the point size across, lying
/// square to each point's normal, lifted `lift` along it, coloured by the points' colours (times the
/// material's). The mesh is rebuilt after every frame in which the points changed (or the object
/// moved), and at once by Rebuild(). Fewer than two points draw nothing. A MeshRenderer otherwise:
/// its material fields apply (use a blended material for colours with alpha).
class SplineRibbon : public MeshRenderer {
public:
    /// World units across at point size 1. [Limits: > 0]
    float width = 1;
    /// World units along the normal, off the ground the points lie on.
    float lift = 0.02f;

    /// Rebuilds the mesh from the spline now.
    void Rebuild();
    /// The Spline drawn (null when the object has none).
    Spline* GetSpline() const { return _spline; }
    /// Whether a world point lies on the ribbon's band, within `height` of it along the normal.
    bool Contains(Vec3 worldPoint, float height) const;

    void OnCreated() override;
    void OnAfterFrame() override;

private:
    Spline* _spline = nullptr;
    std::shared_ptr<Mesh> _ribbon;
    std::uint64_t _builtVersion = 0;
    std::uint64_t _builtTransformVersion = 0;
};

}  // namespace engine::render
