/*
 * Deals damage to colliders that stay inside a trigger, with a cooldown kept per health rather
 * than per collider. OnTriggerStay looks for a health on or above a struck object with a listed
 * tag, applies the damage, raises the events, adds sparks and a push, and records the time.
 * InCooldown reads those times from _lastDamage, and ForgetOld clears out expired ones now and
 * then.
 */
#include "game/enemies/cars/car_trigger_damager.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/enemies/cars/car_report.h"
#include "game/enemies/health/health_controller.h"

namespace Vortanix {

namespace {
/// Old entries are dropped on frames whose number divides by this.
constexpr std::int64_t kForgetEveryFrames = 20;
}  // namespace

void CarTriggerDamager::OnCreated() { _sparks = sparkParticles.Get(); }

void CarTriggerDamager::OnTriggerStay(engine::physics::Collider& other) {
    engine::SceneObject& struck = other.Owner();
    const double now = GetWorld().GetTime().GameTimeExact();
    for (const std::string& tag : tagsToDamage) {
        if (!struck.CompareTag(tag)) continue;
        HealthController* health = struck.GetComponentInParent<HealthController>();
        if (!health) continue;
        // Leaves the tag loop, as another tag would lead to the same health. With a cooldown above
        // zero, an object matching two listed tags is thus damaged once, since Record has just set
        // the time.
        if (InCooldown(*health, now)) break;
        // Read before Damage, which may kill. A health already dead still takes the hit, sparks
        // and push, but is neither reported nor raised through OnDamageDealt.
        const bool wasAlive = !health->IsDead();
        health->Damage(damagePerTrigger);
        if (wasAlive && struck.CompareTag("Player")) CarReport::Of(GetWorld()).RecordPlayerDamage(damagePerTrigger);
        if (wasAlive) OnDamageDealt.Raise(*health, health->IsDead());
        onHit.Invoke();
        Sparks(other);
        Push(other);
        Record(*health, now);
    }
    if (GetWorld().GetTime().FrameCount() % kForgetEveryFrames == 0) ForgetOld(now);
}

bool CarTriggerDamager::InCooldown(const HealthController& health, double now) const {
    // With a cooldown of 0.5, a health struck at 10.0 is passed over at 10.4 and can be struck
    // again at 10.5.
    return std::any_of(_lastDamage.begin(), _lastDamage.end(),
                       [&](const Struck& s) { return s.health.Get() == &health && now - s.time < damageCooldown; });
}

void CarTriggerDamager::Record(HealthController& health, double now) {
    for (Struck& s : _lastDamage) {
        if (s.health.Get() == &health) {
            s.time = now;
            return;
        }
    }
    _lastDamage.push_back({engine::Ref<HealthController>(&health), now});
}

void CarTriggerDamager::Sparks(const engine::physics::Collider& other) {
    if (!_sparks) return;
    _sparks->GetTransform().SetPosition(other.ClosestPoint(GetTransform().Position()));
    _sparks->Play();
}

void CarTriggerDamager::Push(const engine::physics::Collider& other) {
    engine::physics::Rigidbody* body = other.AttachedRigidbody();
    if (!body) return;
    // Gives no push when both positions coincide. The vertical part is removed after scaling, so a
    // level push weakens with height difference: direction (0.6, 0.8, 0) at force 100 leaves 60.
    engine::Vec3 push = engine::math::NormalizeOrZero(body->Position() - GetTransform().Position()) * damageForce;
    if (supressYForce) push.y = 0;
    body->AddForce(push, engine::physics::ForceMode::VelocityChange);
}

void CarTriggerDamager::ForgetOld(double now) {
    // Uses the same limit as InCooldown, so an entry that still blocks damage is not dropped.
    std::erase_if(_lastDamage, [&](const Struck& s) { return !s.health || now - s.time >= damageCooldown; });
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::CarTriggerDamager, "Vortanix.CarTriggerDamager") {
    using C = Vortanix::CarTriggerDamager;
    t.Field("damagePerTrigger", &C::damagePerTrigger).Field("tagsToDamage", &C::tagsToDamage);
    t.Field("damageCooldown", &C::damageCooldown).Field("onHit", &C::onHit);
    t.Field("sparkParticles", &C::sparkParticles).Field("damageForce", &C::damageForce);
    t.Field("supressYForce", &C::supressYForce);
}
