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
}

/// A poison ribbon on the ground: a spline grown point by point along the car's sliding path
/// (AddPoisonPoint), drawn by the SplineRibbon on the same object, whose oldest point expires after
/// `particleDuration` seconds (at most one a frame); the area destroys itself when its last point
/// has gone. Its trigger box (a BoxCollider tagged "Poison" on the object) is kept around the
/// points; what lies on the ribbon's band is inside the area (Covers).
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

    void OnCreated() override;
    void OnFrame() override;

private:
    void Append(engine::Vec3 position);
    void Rebuild();
    void FitTrigger();

    engine::render::Spline* _spline = nullptr;
    engine::render::SplinePoint _style;
    engine::render::SplineRibbon* _ribbon = nullptr;
    engine::physics::BoxCollider* _trigger = nullptr;
    float _newPointThreshold = 1;
    engine::Vec3 _lastPointAddPosition{0};
    std::vector<float> _particleBornTimes;
    bool _broken = false;
};
