#include "game/weapons/area/poison_area.h"

#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/spline.h"
#include "engine/render/spline_ribbon.h"
#include "game/weapons/area/fire_trail.h"

void PoisonArea::OnCreated() {
    _spline = GetComponent<engine::render::Spline>();
    _ribbon = GetComponent<engine::render::SplineRibbon>();
    _trigger = GetComponent<engine::physics::BoxCollider>();
    if (!_spline) {
        engine::Log::Error(fmt::format("PoisonArea on \"{}\" has no Spline on its object; it poisons nothing", Owner().Name()));
        _broken = true;
        return;
    }
    // The area is grown from where it was made; the template's first point gives the look (size,
    // colour) of every point.
    if (_spline->PointCount() > 0) _style = _spline->Point(0);
    _spline->Clear();
    const engine::Vec3 here = GetTransform().Position();
    Append(here);
    Append(here);
    _lastPointAddPosition = here;
    Rebuild();
}

void PoisonArea::Append(engine::Vec3 position) {
    engine::render::SplinePoint point = _style;
    point.position = position;
    _spline->AddPoint(point);
    _particleBornTimes.push_back(GetWorld().GetTime().GameTime());
}

void PoisonArea::AddPoisonPoint(engine::Vec3 position) {
    if (_broken || glm::distance(position, _lastPointAddPosition) < _newPointThreshold) return;
    Append(position);
    _lastPointAddPosition = position;
    Rebuild();
}

void PoisonArea::OnFrame() {
    if (_broken || _particleBornTimes.empty()) return;
    const float now = GetWorld().GetTime().GameTime();
    if (now - _particleBornTimes.front() <= particleDuration) return;
    _spline->RemoveOldest();
    _particleBornTimes.erase(_particleBornTimes.begin());
    if (_particleBornTimes.empty()) {
        GetWorld().Destroy(Owner());
        return;
    }
    Rebuild();
}

void PoisonArea::Rebuild() {
    if (_ribbon && _spline->PointCount() > 2) _ribbon->Rebuild();
    FitTrigger();
}

void PoisonArea::FitTrigger() {
    if (!_trigger || _spline->PointCount() == 0) return;
    engine::Vec3 lo = _spline->Point(0).position, hi = lo;
    float size = 0;
    for (std::size_t i = 0; i < _spline->PointCount(); ++i) {
        const engine::render::SplinePoint& p = _spline->Point(i);
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
        size = std::max(size, p.size);
    }
    // The curve bows a little past its points; half a ribbon width of margin covers it.
    const float margin = (_ribbon ? _ribbon->width * size * 0.5f : 0.5f) + 0.5f;
    const engine::Vec3 pad(margin, poisonHeight, margin);
    lo -= pad;
    hi += pad;
    _trigger->center = (lo + hi) * 0.5f - GetTransform().Position();
    _trigger->size = hi - lo;
}

bool PoisonArea::Covers(engine::Vec3 worldPoint) const {
    if (_broken) return false;
    if (_ribbon) return _ribbon->Contains(worldPoint, poisonHeight);
    return _spline->IsWithin(worldPoint, 0.5f, poisonHeight);
}

ENGINE_TYPE(PoisonArea, "PoisonArea") {
    t.Field("particleDuration", &PoisonArea::particleDuration).Field("poisonHeight", &PoisonArea::poisonHeight);
}
