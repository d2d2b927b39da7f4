/*
 * Sorts trigger contacts with people into a kill, a push or nothing. Enter and stay callbacks both
 * run through Touch, which finds the person above the touching collider and weighs the speed of
 * the body looked up once at creation. Without such a body the speed test drops out and contact
 * alone kills.
 */
#include "game/enemies/people/human_killer_trigger.h"

#include <glm/geometric.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/enemies/health/health_controller.h"
#include "game/enemies/people/human_ai.h"

namespace Vortanix {

void HumanKillerTrigger::OnCreated() { _body = GetComponentInParent<engine::physics::Rigidbody>(); }

void HumanKillerTrigger::Touch(engine::physics::Collider& other, bool entering) {
    HumanAI* human = other.Owner().GetComponentInParent<HumanAI>();
    if (!human) return;
    auto* health = human->GetComponent<HealthController>();
    if (!health) return;
    const bool wasDead = human->IsDead();
    // Staying contacts with a corpse end here, so Kill is not repeated every step.
    if (wasDead && !entering) return;
    const engine::Vec3 velocity = _body ? _body->Velocity() : engine::Vec3(0);
    const float speed = glm::length(velocity);
    if (_body && speed < minKillSpeed) {
        if (wasDead || human->IsPhysicsActive()) return;
        // Crawling or parked: the car shoves the person aside instead of running them over.
        engine::Vec3 away = human->GetTransform().Position() - GetTransform().Position();
        away.y = 0;
        const float len = glm::length(away);
        // Directly over the trigger's origin there is no direction to push in, and dividing by the
        // length would give invalid numbers.
        if (len > 1e-4f) human->AddForce(away / len, pushForce);
        return;
    }
    health->Kill();
    // A body already down is not run over twice: no second throw, no second bump.
    if (wasDead || !_body || speed <= 0) return;
    human->ThrowRagdoll(velocity * throwSpeedFactor + engine::Vec3(0, throwUpSpeed, 0));
    // At 10 units per second with the default factors, the ragdoll gains 8 forward and 3 up, and
    // the car keeps 9.6.
    _body->SetVelocity(velocity * (1 - bumpSpeedLoss));
}

}  // namespace Vortanix

ENGINE_TYPE(Vortanix::HumanKillerTrigger, "Vortanix.HumanKillerTrigger") {
    using C = Vortanix::HumanKillerTrigger;
    t.Field("minKillSpeed", &C::minKillSpeed).Field("throwSpeedFactor", &C::throwSpeedFactor);
    t.Field("throwUpSpeed", &C::throwUpSpeed).Field("bumpSpeedLoss", &C::bumpSpeedLoss).Field("pushForce", &C::pushForce);
}
