/*
 * Builds a flat strip of triangles along the Spline on the same object and keeps it in a mesh of
 * its own. After a frame, the versions of the spline and the transform are compared with those of
 * the last build, and a difference triggers a rebuild. The points are in world space but the
 * vertices are local, which is why moving the object also calls for one.
 */
#include "engine/render/spline_ribbon.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/mesh.h"
#include "engine/render/spline.h"

namespace engine::render {

void SplineRibbon::OnCreated() {
    _ribbon = std::make_shared<Mesh>("ribbon");
    SetMesh(_ribbon);
    MeshRenderer::OnCreated();
    _spline = GetComponent<Spline>();
    if (!_spline) Log::Error("SplineRibbon on \"" + Owner().Name() + "\": there is no Spline on the object; it draws nothing");
    // Written as a negation so that a NaN width is caught as well.
    if (!(width > 0)) {
        Log::Error("SplineRibbon on \"" + Owner().Name() + "\": width is " + std::to_string(width) +
                   ", must be above 0; it draws nothing");
        width = 0;
    }
    Rebuild();
}

void SplineRibbon::OnAfterFrame() {
    if (!_spline) return;
    if (_spline->Version() != _builtVersion || GetTransform().Version() != _builtTransformVersion) Rebuild();
}

void SplineRibbon::Rebuild() {
    std::vector<MeshVertex> vertices;
    if (_spline && width > 0) {
        const std::vector<SplinePoint>& samples = _spline->Samples();
        // Built in the renderer's own space, so the object's transform puts it back where the points are.
        const Mat4 toLocal = glm::inverse(MeshToWorld());
        // Normals need the inverse transpose; under uneven scale the plain matrix would tilt them
        // off the surface.
        const glm::mat3 normalToLocal = glm::transpose(glm::inverse(glm::mat3(toLocal)));
        struct Edge {
            MeshVertex left, right;
        };
        auto edge = [&](std::size_t i, float u) {
            const SplinePoint& p = samples[i];
            // The direction runs from the previous sample to the next, or over a single segment at
            // the ends, so neighbouring quads share an edge without gaps.
            const Vec3 along = samples[std::min(i + 1, samples.size() - 1)].position - samples[i == 0 ? 0 : i - 1].position;
            // Half the width goes to each side: width 2 at size 0.5 gives 0.5. A normal parallel
            // to the curve gives no side, and both edges fall on the centre.
            const Vec3 side = math::NormalizeOrZero(glm::cross(p.normal, along)) * (width * 0.5f * p.size);
            const Vec3 centre = p.position + p.normal * lift;
            const Vec3 n = math::NormalizeOrZero(normalToLocal * p.normal);
            const Vec4 c = p.color.ToVec4();
            return Edge{{Vec3(toLocal * Vec4(centre - side, 1)), n, n, {u, 0}, c},
                        {Vec3(toLocal * Vec4(centre + side, 1)), n, n, {u, 1}, c}};
        };
        if (samples.size() >= 2) {
            float total = 0;
            for (std::size_t i = 1; i < samples.size(); ++i) total += glm::distance(samples[i - 1].position, samples[i].position);
            vertices.reserve((samples.size() - 1) * 6);
            float walked = 0;
            Edge previous = edge(0, 0);
            for (std::size_t i = 1; i < samples.size(); ++i) {
                walked += glm::distance(samples[i - 1].position, samples[i].position);
                // The texture's u follows the distance walked, not the sample index, so uneven
                // spacing does not stretch it: 3 of 12 units gives 0.25.
                const Edge next = edge(i, total > 0 ? walked / total : 1.f);
                // Clockwise seen from the normal's side, the engine's front face.
                vertices.insert(vertices.end(), {previous.left, next.right, previous.right, previous.left, next.left,
                                                 next.right});
                previous = next;
            }
        }
    }
    // With no spline, no width or fewer than two samples the list is empty, which replaces the
    // earlier triangles.
    _ribbon->SetTrianglesAsGiven(std::move(vertices));
    // Recorded even when nothing was built, or OnAfterFrame would rebuild every frame.
    if (_spline) _builtVersion = _spline->Version();
    _builtTransformVersion = GetTransform().Version();
}

bool SplineRibbon::Contains(Vec3 worldPoint, float height) const {
    // Measured from the curve itself, so lift does not count.
    return _spline && width > 0 && _spline->IsWithin(worldPoint, width * 0.5f, height);
}

}  // namespace engine::render

ENGINE_TYPE(engine::render::SplineRibbon, "SplineRibbon") {
    using R = engine::render::SplineRibbon;
    t.Base<engine::render::MeshRenderer>();
    t.Field("width", &R::width);
    t.Field("lift", &R::lift);
}
