#pragma once
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/render/spline.h"

class FireTrail;
namespace engine::render {
class SplineRibbon;
}
namespace engine::physics {
class BoxCollider;
class Collider;
}

/// A poison ribbon on the ground: a spline grown point by point along the car's sliding path
/// (AddPoisonPoint), drawn by the SplineRibbon on the same object, whose oldest point expires after
/// `particleDuration` seconds (at most one a frame); the area destroys itself when its last point
/// has gone. Its trigger volume is a chain of trigger boxes tagged "Poison", one along each span
/// between two points (children of the area, made and moved as it grows and shrinks), so only units
/// near the ribbon touch it; what lies on the ribbon's band is inside the area (Covers).
class PoisonArea : public engine::Component {
public:
    /// The fire trail that laid it: its poison values apply to who touches it.
    engine::Ref<FireTrail> ownerFireTrail;
    /// Lifetime of each point. [Unit: s]
    float particleDuration = 1;
    /// How far above or below the ribbon a point still counts as on it. [Unit: wu]
    float poisonHeight = 2;

    /// Appends a point unless it lies closer than 1 unit to the last one added.
    void AddPoisonPoint(engine::Vec3 position);
    std::size_t PointCount() const { return _particleBornTimes.size(); }
    /// Whether a world point lies on the ribbon.
    bool Covers(engine::Vec3 worldPoint) const;
    /// The same, near one of its span trigger boxes (a unit standing in it): only the spans next to
    /// that one are looked at, along the straight lines between the points. Any other collider asks
    /// the whole ribbon.
    bool CoversNear(engine::Vec3 worldPoint, const engine::physics::Collider& span) const;

    void OnCreated() override;
    void OnFrame() override;

private:
    void Append(engine::Vec3 position);
    void Rebuild();
    void FitTriggers();
    engine::physics::BoxCollider& SpanCollider(std::size_t index);

    engine::render::Spline* _spline = nullptr;
    engine::render::SplinePoint _style;
    engine::render::SplineRibbon* _ribbon = nullptr;
    std::vector<engine::physics::BoxCollider*> _spans;
    float _newPointThreshold = 1;
    engine::Vec3 _lastPointAddPosition{0};
    std::vector<float> _particleBornTimes;
    bool _broken = false;
};
