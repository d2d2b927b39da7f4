/*
 * Applies a single blast to everything tagged within its radius, then lets the object expire. The
 * first frame runs Explode, which gathers overlapping solid colliders, filters them by tag and
 * reduces them to one entry per rigidbody. Each entry is pushed according to whether a person or a
 * car owns the body, then damaged through the nearest health found from the collider's object.
 * Listeners of OnDamageDealt must be connected before that first frame, since the blast does not
 * repeat.
 */
#include "game/weapons/area/explosion.h"

#include <fmt/format.h>

#include <algorithm>
#include <glm/geometric.hpp>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/core/vortanix_utils.h"
#include "game/enemies/health/health_controller.h"
#include "game/enemies/people/human_ai.h"
#include "game/vehicle/rcar_controller.h"

namespace {
/// Closer than this the push has no direction.
constexpr float kMinPushDistance = 0.00001f;
/// Seconds a person thrown by a blast stays under physics before settling.
constexpr float kPersonSettleDelay = 1;
}  // namespace

// Linear share of the blast: at distance 2 with radius 5 it is 1 - 2/5 = 0.6. The clamp matters
// because a collider can overlap the sphere while the position measured lies outside it, which
// would otherwise give a negative share.
float Explosion::Falloff(float distance, float radius) {
    if (radius <= 0) return 0;
    return std::max(0.f, 1 - distance / radius);
}

void Explosion::OnFirstFrame() {
    Explode();
    // Scheduled even when the blast reached nothing, so the object does not linger.
    GetWorld().Destroy(Owner(), destroyDelay);
}

void Explosion::Explode() {
    if (_exploded) return;
    _exploded = true;
    // Written as a negation so that a NaN radius is caught too.
    if (!(explosionRadius > 0)) {
        engine::Log::Warning(
            fmt::format("Explosion on \"{}\": explosionRadius {} reaches nothing", Owner().Name(), explosionRadius));
        return;
    }
    const engine::Vec3 centre = GetTransform().Position();
    // Solid colliders only: a car's detection sphere reaching into the blast is not the car.
    auto colliders = engine::physics::Physics::OverlapSphere(GetWorld(), centre, explosionRadius,
                                                             engine::physics::Physics::AllLayers, false);
    std::vector<const engine::physics::Rigidbody*> handled;
    bool handledBodiless = false;
    for (engine::physics::Collider* collider : colliders) {
        engine::SceneObject& object = collider->Owner();
        // The tag is tested before the body is looked up, so an untagged collider does not use up
        // its body's single entry.
        if (std::find(effectiveTags.begin(), effectiveTags.end(), object.Tag()) == effectiveTags.end()) continue;
        engine::physics::Rigidbody* body = collider->AttachedRigidbody();
        // Colliders without a body count as one entry, like bodies do.
        if (body ? std::find(handled.begin(), handled.end(), body) != handled.end() : handledBodiless) continue;
        if (body) {
            engine::SceneObject& bodyObject = body->Owner();
            if (auto* person = Vortanix::Utils::FindComponentSelfOrParent<Vortanix::HumanAI>(&bodyObject)) {
                // The person goes under physics before the push is applied, and the settling delay
                // is requested only afterwards.
                person->ActivatePhysics();
                body->AddExplosionForce(humanExplosionForce, centre, explosionRadius, 0, forceMode);
                person->DeactivatePhysics(kPersonSettleDelay);
            } else if (auto* car = Vortanix::Utils::FindComponentSelfOrParent<RCarController>(&bodyObject)) {
                const engine::Vec3 offset = body->Position() - centre;
                const float distance = glm::length(offset);
                // A car exactly at the centre gets no push, as there is no direction to divide
                // out, though its share of the force would be 1.
                const engine::Vec3 direction = distance > kMinPushDistance ? offset / distance : engine::Vec3(0);
                // With the defaults, a car 2 units from the centre gains 700 * 0.6 = 420 away from
                // it.
                car->AddArtificialVelocity(direction * carExplosionForce * Falloff(distance, explosionRadius));
            }
        }
        if (auto* health = Vortanix::Utils::FindComponentSelfOrParent<Vortanix::HealthController>(&object)) {
            // Measured from the collider's own object, while the car push uses the body's
            // position, so the two shares can differ for one car.
            const float distance = glm::length(object.GetTransform().Position() - centre);
            // Read before Damage, so a health that was already dead is not reported and a kill is
            // counted only by the blast that caused it.
            const bool wasAlive = !health->IsDead();
            health->Damage(radialExplosionDamage ? explosionDamage * Falloff(distance, explosionRadius)
                                                 : explosionDamage);
            if (wasAlive) OnDamageDealt.Raise(*health, health->IsDead());
        }
        if (body)
            handled.push_back(body);
        else
            handledBodiless = true;
    }
}

ENGINE_TYPE(Explosion, "Explosion") {
    t.Field("explosionRadius", &Explosion::explosionRadius).Field("carExplosionForce", &Explosion::carExplosionForce);
    t.Field("humanExplosionForce", &Explosion::humanExplosionForce).Field("effectiveTags", &Explosion::effectiveTags);
    t.Field("destroyDelay", &Explosion::destroyDelay).Field("radialExplosionDamage", &Explosion::radialExplosionDamage);
    t.Field("explosionDamage", &Explosion::explosionDamage).Field("forceMode", &Explosion::forceMode);
}
