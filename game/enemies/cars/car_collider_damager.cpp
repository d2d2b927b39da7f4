/*
 * Turns a car's contacts into damage and a push on the struck body. First and continuing contacts
 * both go through Hit, which picks the speed that counts and derives damage and push from it. A
 * list of recently damaged objects, read before each hit and written after each damage, keeps
 * contact that lasts many steps from hurting every step.
 */
#include "game/enemies/cars/car_collider_damager.h"

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "game/enemies/cars/car_report.h"
#include "game/enemies/health/health_controller.h"
#include "game/enemies/people/human_ai.h"

namespace Vortanix {

namespace {
/// Old entries are dropped on frames whose number divides by this.
constexpr std::int64_t kForgetEveryFrames = 20;
}  // namespace

float CarColliderDamager::RangeRatio(float value, engine::Vec2 range) {
    const float span = range.y - range.x;
    if (span == 0) return value >= range.x ? 1.f : 0.f;
    // Speed 25 on a range of 10 to 20 gives 1.5, so DamageAt and Push clamp the ratio themselves.
    return (value - range.x) / span;
}

engine::SceneObject& CarColliderDamager::StruckObject(const engine::physics::Collision& collision) {
    return collision.rigidbody ? collision.rigidbody->Owner() : collision.collider->Owner();
}

float CarColliderDamager::DamageAt(float speed) const {
    // The clamp alone would give slow contacts the lowest damage. With the default ranges, speed 9
    // gives 0 and speed 15 gives 15.
    if (speed < damageSpeedRange.x) return 0;
    const float t = std::clamp(RangeRatio(speed, damageSpeedRange), 0.f, 1.f);
    return damageRange.x + (damageRange.y - damageRange.x) * t;
}

void CarColliderDamager::OnCreated() { _body = GetComponent<engine::physics::Rigidbody>(); }

void CarColliderDamager::Hit(const engine::physics::Collision& collision) {
    engine::physics::Rigidbody* other = collision.rigidbody;
    if (!other) return;
    engine::SceneObject& struck = other->Owner();
    const double now = GetWorld().GetTime().GameTimeExact();
    for (const std::string& tag : tagsToDamage) {
        if (!struck.CompareTag(tag)) continue;
        // Leaving the loop, here and below, lets the first matching tag settle the contact, so an
        // object with two listed tags is not hit twice.
        if (InCooldown(struck, now)) break;
        // Against a person the relative speed mostly measures the person's own flailing; the car's
        // speed is what hits them.
        const bool person = struck.GetComponentInParent<HumanAI>() != nullptr;
        const float speed =
            person ? (_body ? glm::length(_body->Velocity()) : 0.f) : glm::length(collision.relativeVelocity);
        if (speed < damageSpeedRange.x) break;
        onHit.Invoke();
        const float ratio = RangeRatio(speed, damageSpeedRange);
        if (auto* health = struck.GetComponentInParent<HealthController>()) {
            const float damage = DamageAt(speed);
            // Read before the damage, so the killing blow is still reported while blows to a wreck
            // are not.
            const bool wasAlive = !health->IsDead();
            health->Damage(damage);
            // Only objects with health are recorded; others have no cooldown and are pushed on
            // every counted step.
            Record(struck, now);
            if (wasAlive && struck.CompareTag("Player")) CarReport::Of(GetWorld()).RecordPlayerDamage(damage);
            if (wasAlive) OnDamageDealt.Raise(*health, health->IsDead());
        }
        Push(*other, ratio);
        break;
    }
    if (GetWorld().GetTime().FrameCount() % kForgetEveryFrames == 0) ForgetOld(now);
}

bool CarColliderDamager::InCooldown(const engine::SceneObject& object, double now) const {
    return std::any_of(_lastDamage.begin(), _lastDamage.end(),
                       [&](const Struck& s) { return s.object.Get() == &object && now - s.time < damageCooldown; });
}

void CarColliderDamager::Record(engine::SceneObject& object, double now) {
    for (Struck& s : _lastDamage) {
        if (s.object.Get() == &object) {
            s.time = now;
            return;
        }
    }
    _lastDamage.push_back({engine::Ref<engine::SceneObject>(&object), now});
}

void CarColliderDamager::Push(engine::physics::Rigidbody& other, float ratio) {
    const float t = std::clamp(ratio, 0.f, 1.f);
    const float strength = forceRange.x + t * (forceRange.y - forceRange.x);
    if (strength == 0) return;
    // Coinciding positions give a zero direction and so no push. The vertical part is removed
    // after scaling, so a body higher or lower than the car gets a weaker level push.
    engine::Vec3 push = engine::math::NormalizeOrZero(other.Position() - GetTransform().Position()) * strength;
    if (supressYForce) push.y = 0;
    other.AddForce(push, engine::physics::ForceMode::VelocityChange);
}

void CarColliderDamager::ForgetOld(double now) {
    // The comparison is the exact opposite of the one in InCooldown, so no entry still in force is
    // dropped; entries whose object is gone go at once.
    std::erase_if(_lastDamage, [&](const Struck& s) { return !s.object || now - s.time >= damageCooldown; });
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::CarColliderDamager, "Vortanix.CarColliderDamager") {
    using C = Vortanix::CarColliderDamager;
    t.Field("damageRange", &C::damageRange).Field("damageSpeedRange", &C::damageSpeedRange);
    t.Field("tagsToDamage", &C::tagsToDamage).Field("damageCooldown", &C::damageCooldown);
    t.Field("forceRange", &C::forceRange).Field("supressYForce", &C::supressYForce).Field("onHit", &C::onHit);
}
