/*
 * Turns the start of a collision into particle bursts at the point of contact, filtered by the
 * other object's tag.
 */
#include "game/weapons/area/collision_particle.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/render/particle_system.h"

void CollisionParticle::OnCollisionEnter(const engine::physics::Collision& collision) {
    // The first contact is read below, so a collision without contacts has to stop here.
    if (!collision.collider || collision.contacts.empty()) return;
    const engine::SceneObject& other = collision.collider->Owner();
    const engine::Vec3 point = collision.contacts.front().point;
    for (const std::string& tag : tags) {
        // There is no break after a match: two matching entries in tags with 10 particles per
        // collision emit 20 from each system.
        if (!other.CompareTag(tag)) continue;
        for (const auto& slot : particles)
            if (slot)
                if (auto* system = slot->GetComponent<engine::render::ParticleSystem>())
                    system->EmitAt(point, emitPerCollision);
    }
}

ENGINE_TYPE(CollisionParticle, "CollisionParticle") {
    t.Field("particles", &CollisionParticle::particles);
    t.Field("tags", &CollisionParticle::tags);
    t.Field("emitPerCollision", &CollisionParticle::emitPerCollision);
}
