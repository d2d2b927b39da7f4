#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/physics/force_mode.h"

namespace Vortanix {
class HealthController;
}

/// A blast that goes off once, before its first frame: every body tagged as one of `effectiveTags`
/// inside `explosionRadius` is pushed away (people through their physics, cars through their rig) and
/// damaged once, however many colliders it has; then the explosion's object (its visual effect) is
/// destroyed `destroyDelay` seconds later. Made by mines, breaking shields and suicide cars.
class Explosion : public engine::Component {
public:
    /// [Unit: wu] [Limits: > 0; 0 or less reaches nothing]
    float explosionRadius = 5;
    /// Velocity (wu/s) added to a car at the centre, falling off to 0 at the radius.
    float carExplosionForce = 700;
    /// Explosion impulse given to a person's body.
    float humanExplosionForce = 700;
    std::vector<std::string> effectiveTags;
    /// Seconds from going off until the object is destroyed.
    float destroyDelay = 2;
    /// Damage falls off linearly from the centre to the radius; off, everything in reach takes all of it.
    bool radialExplosionDamage = true;
    float explosionDamage = 10;
    /// How people are pushed.
    engine::physics::ForceMode forceMode = engine::physics::ForceMode::VelocityChange;

    /// The share of a blast felt `distance` from its centre: 1 at the centre, 0 at the radius and
    /// beyond (and everywhere for a radius of 0 or less).
    static float Falloff(float distance, float radius);
    /// Raised for each health the blast damaged while it was alive, with whether it killed it (the
    /// weapon that made the blast counts its hits and kills by it).
    engine::Event<Vortanix::HealthController&, bool> OnDamageDealt;

    /// Whether the blast has gone off.
    bool HasExploded() const { return _exploded; }

    void OnFirstFrame() override;

private:
    void Explode();

    bool _exploded = false;
};
