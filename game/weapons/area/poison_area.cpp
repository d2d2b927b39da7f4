/*
 * Keeps a spline of timed points and a matching chain of trigger boxes in step as the ribbon grows
 * at one end and expires at the other. Each change to the points ends in Rebuild, except the
 * removal of the last one, which destroys the object. The boxes give a coarse contact; CoversNear
 * then decides whether a position really lies on the band. Spline points and birth times run in
 * parallel and must be added and removed together.
 */
#include "game/weapons/area/poison_area.h"

#include <fmt/format.h>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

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
    // Two points in the same place already form one span, so the area has a trigger box from the
    // start, before the car has moved on.
    Append(here);
    Append(here);
    _lastPointAddPosition = here;
    Rebuild();
}

// The birth time is pushed along with the point, so index i means the same point in both lists.
// OnFrame relies on this when it drops the front of each.
void PoisonArea::Append(engine::Vec3 position) {
    engine::render::SplinePoint point = _style;
    point.position = position;
    _spline->AddPoint(point);
    _particleBornTimes.push_back(GetWorld().GetTime().GameTime());
}

void PoisonArea::AddPoisonPoint(engine::Vec3 position) {
    // Measured from the last accepted point, and a refused position does not move that mark. Steps
    // of 0.4 are refused at 0.4 and 0.8 and accepted at 1.2, so slow movement still extends the
    // ribbon.
    if (_broken || glm::distance(position, _lastPointAddPosition) < _newPointThreshold) return;
    Append(position);
    _lastPointAddPosition = position;
    Rebuild();
}

void PoisonArea::OnFrame() {
    if (_broken || _particleBornTimes.empty()) return;
    const float now = GetWorld().GetTime().GameTime();
    // Points are appended in order of time, so the front is the oldest, and if it has not expired
    // no other has.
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
    // With two points or fewer the ribbon is not rebuilt, but the triggers below are still fitted.
    if (_ribbon && _spline->PointCount() > 2) _ribbon->Rebuild();
    FitTriggers();
}

// Makes boxes on demand and keeps them for reuse, so the list does not shrink with the ribbon. The
// tag is copied from the area because PoisonTrigger tests the tag of the collider's own object.
engine::physics::BoxCollider& PoisonArea::SpanCollider(std::size_t index) {
    while (_spans.size() <= index) {
        engine::SceneObject& span = GetWorld().CreateObject("Poison span", &GetTransform());
        span.SetTag(Owner().Tag());
        span.SetLayer(Owner().Layer());
        auto* box = span.AddComponent<engine::physics::BoxCollider>();
        box->isTrigger = true;
        _spans.push_back(box);
    }
    return *_spans[index];
}

// Lays box i along points i and i + 1. When the oldest point goes, the indices shift, so box 0
// moves to what was span 1 and the surplus box at the end is switched off.
void PoisonArea::FitTriggers() {
    const float width = _ribbon ? _ribbon->width : 1.f;
    // The count is unsigned, so subtracting 1 from an empty spline would wrap to a huge number;
    // hence the test.
    const std::size_t spans = _spline->PointCount() > 1 ? _spline->PointCount() - 1 : 0;
    for (std::size_t i = 0; i < spans; ++i) {
        const engine::render::SplinePoint& a = _spline->Point(i);
        const engine::render::SplinePoint& b = _spline->Point(i + 1);
        engine::physics::BoxCollider& box = SpanCollider(i);
        box.Owner().SetActive(true);
        engine::Vec3 along = b.position - a.position;
        // Flattened so the box stays level on a slope; its height reaches poisonHeight above and
        // below the middle of the span.
        along.y = 0;
        // For points 4 apart on a band of width 2 with point sizes of 1, the box comes out 2.5
        // wide and 5 long.
        const float length = glm::length(along);
        // The curve bows a little past its points: the boxes overlap and are a little wider than the band.
        box.size = engine::Vec3(width * std::max(a.size, b.size) + 0.5f, poisonHeight * 2, length + width * 0.5f);
        engine::Transform& t = box.GetTransform();
        t.SetPosition((a.position + b.position) * 0.5f);
        // Coinciding points, as in a new area, have no direction; dividing by their length would
        // give an invalid rotation.
        t.SetRotation(length > 1e-4f ? engine::math::LookRotation(along / length) : engine::Quat(1, 0, 0, 0));
    }
    for (std::size_t i = spans; i < _spans.size(); ++i) _spans[i]->Owner().SetActive(false);
}

bool PoisonArea::Covers(engine::Vec3 worldPoint) const {
    if (_broken) return false;
    if (_ribbon) return _ribbon->Contains(worldPoint, poisonHeight);
    return _spline->IsWithin(worldPoint, 0.5f, poisonHeight);
}

bool PoisonArea::CoversNear(engine::Vec3 worldPoint, const engine::physics::Collider& span) const {
    if (_broken || _spline->PointCount() < 2) return false;
    const auto it = std::find(_spans.begin(), _spans.end(), &span);
    if (it == _spans.end()) return Covers(worldPoint);
    const std::size_t index = static_cast<std::size_t>(it - _spans.begin());
    const float halfWidth = (_ribbon ? _ribbon->width : 1.f) * 0.5f;
    // Looks at the touched span and its neighbours, since the boxes overlap and the position may
    // belong to the next span. For box 3 of a ribbon with 10 points, first is 2 and last is 5,
    // which covers spans 2, 3 and 4. The cap on last keeps point i + 1 in range.
    const std::size_t first = index > 0 ? index - 1 : 0;
    const std::size_t last = std::min(index + 2, _spline->PointCount() - 1);
    for (std::size_t i = first; i < last; ++i) {
        const engine::render::SplinePoint& a = _spline->Point(i);
        const engine::render::SplinePoint& b = _spline->Point(i + 1);
        const engine::Vec3 ab = b.position - a.position;
        const float lengthSquared = glm::dot(ab, ab);
        // The share of the way along the span nearest to the position, held to its ends. On a span
        // of length 4, a position 3 along gives 12 / 16 = 0.75; a span of no length uses its first
        // point.
        const float t = lengthSquared > 0 ? std::clamp(glm::dot(worldPoint - a.position, ab) / lengthSquared, 0.f, 1.f) : 0.f;
        const engine::Vec3 offset = worldPoint - (a.position + ab * t);
        const float up = offset.y;
        const float across = std::hypot(offset.x, offset.z);
        // The half width follows the point sizes: with a width of 2 and sizes 1 and 2, halfway
        // along it is 1 * 1.5 = 1.5.
        if (std::abs(up) <= poisonHeight && across <= halfWidth * (a.size + (b.size - a.size) * t)) return true;
    }
    return false;
}

ENGINE_TYPE(PoisonArea, "PoisonArea") {
    t.Field("particleDuration", &PoisonArea::particleDuration).Field("poisonHeight", &PoisonArea::poisonHeight);
}
