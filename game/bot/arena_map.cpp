#include "game/bot/arena_map.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"

namespace Vortanix::Bot {

namespace {

constexpr const char* kObstacleTag = "Obstacle";

engine::Vec2 Flat(engine::Vec3 v) { return {v.x, v.z}; }

engine::Vec2 FlatUnit(engine::Vec3 v, engine::Vec2 fallback) {
    const engine::Vec2 flat = Flat(v);
    return glm::length(flat) > 1e-4f ? glm::normalize(flat) : fallback;
}

/// Distance along the ray to where it enters the slab |x| <= half, or the range it stays inside.
bool Slab(float origin, float direction, float half, float& enter, float& leave) {
    if (std::abs(direction) < 1e-6f) return std::abs(origin) <= half;
    float t0 = (-half - origin) / direction, t1 = (half - origin) / direction;
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
    return enter <= leave;
}

}  // namespace

void ArenaMap::Read(engine::World& world, float carRadius) {
    _boxes.clear();
    _circles.clear();
    for (engine::SceneObject* object : world.FindObjectsWithTag(kObstacleTag)) {
        const engine::Transform& t = object->GetTransform();
        const engine::Vec3 scale = t.LossyScale();
        if (auto* box = object->GetComponent<engine::physics::BoxCollider>(); box && !box->isTrigger) {
            const engine::Vec3 size = box->size * scale;
            _boxes.push_back({Flat(box->WorldCenter()), FlatUnit(t.Right(), {1, 0}), FlatUnit(t.Forward(), {0, 1}),
                              engine::Vec2(std::abs(size.x), std::abs(size.z)) * 0.5f + carRadius});
        } else if (auto* capsule = object->GetComponent<engine::physics::CapsuleCollider>();
                   capsule && !capsule->isTrigger) {
            const float radius = capsule->radius * std::max(std::abs(scale.x), std::abs(scale.z));
            _circles.push_back({Flat(capsule->WorldCenter()), radius + carRadius});
        }
    }
}

float ArenaMap::Clearance(engine::Vec2 from, engine::Vec2 direction, float limit) const {
    float nearest = limit;
    for (const Box& b : _boxes) {
        const engine::Vec2 offset = from - b.centre;
        const engine::Vec2 o{glm::dot(offset, b.axisX), glm::dot(offset, b.axisZ)};
        const engine::Vec2 d{glm::dot(direction, b.axisX), glm::dot(direction, b.axisZ)};
        float enter = -1e9f, leave = 1e9f;
        if (!Slab(o.x, d.x, b.half.x, enter, leave) || !Slab(o.y, d.y, b.half.y, enter, leave)) continue;
        if (leave < 0) continue;
        if (enter < 0) {
            // Already touching: free when heading out through the nearer face, blocked otherwise.
            const engine::Vec2 depth = b.half - glm::abs(o);
            const bool outward = depth.x < depth.y ? d.x * o.x > 0 : d.y * o.y > 0;
            if (!outward) return 0;
            continue;
        }
        nearest = std::min(nearest, enter);
    }
    for (const Circle& c : _circles) {
        const engine::Vec2 offset = from - c.centre;
        const float along = glm::dot(offset, direction);
        const float c2 = glm::dot(offset, offset) - c.radius * c.radius;
        if (c2 < 0) {
            if (along < 0) return 0;
            continue;
        }
        const float disc = along * along - c2;
        if (along >= 0 || disc < 0) continue;
        nearest = std::min(nearest, -along - std::sqrt(disc));
    }
    return std::max(0.f, nearest);
}

}  // namespace Vortanix::Bot
