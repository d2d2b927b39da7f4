/*
 * Turns a contact with a listed tag, or a direct call to Explode, into one blast at the mine's
 * place. The blast is an instance of a template, and the mine hands it its own radius, damage and
 * hit counting before it destroys itself. The exploded flag joins the two ways in, so whichever
 * comes first wins.
 */
#include "game/weapons/area/mine.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/scene/instantiate.h"
#include "engine/tween/shortcuts.h"
#include "engine/tween/tween.h"
#include "game/weapons/area/explosion.h"
#include "game/weapons/weapon_stats.h"

void Mine::OnFirstFrame() {
    // Expiry destroys the object without going through Explode, so a mine that times out leaves no
    // blast.
    if (lifetime > 0) GetWorld().Destroy(Owner(), lifetime);
    if (engine::SceneObject* light = blinkLight.Get(); light && blinkRate > 0) {
        engine::Transform& t = light->GetTransform();
        // One leg of the yoyo lasts half a blink: at blinkRate 2 the light shrinks to 35% in 0.25
        // s and grows back in 0.25 s, giving two pulses a second. The blinkRate test above also
        // keeps this division off zero.
        engine::tween::DoScale(t, t.LocalScale() * 0.35f, 0.5f / blinkRate).SetLoops(-1, engine::tween::LoopType::Yoyo);
    }
}

void Mine::OnTriggerEnter(engine::physics::Collider& other) {
    if (_exploded) return;
    for (const std::string& tag : targetTag)
        if (other.Owner().CompareTag(tag)) {
            Explode();
            return;
        }
}

void Mine::Explode() {
    if (_exploded) return;
    // Set before the blast is made, so a call that comes back here while it is being set up ends
    // at the check above.
    _exploded = true;
    engine::World& world = GetWorld();
    // The blast goes beside the mine, under the same parent, so destroying the mine below does not
    // take it along.
    if (engine::SceneObject* blast = engine::Instantiate(world, explosionTemplate, GetTransform().Position(),
                                                         engine::Quat(1, 0, 0, 0), GetTransform().Parent())) {
        if (auto* explosion = blast->GetComponent<Explosion>()) {
            explosion->explosionRadius = damageRadius;
            explosion->explosionDamage = damage;
            if (statsWeapon >= 0) {
                const int type = statsWeapon;
                // The handler may run after the mine is gone, so it captures the world and a copy
                // of the type instead of the mine itself.
                explosion->OnDamageDealt.Connect([&world, type](Vortanix::HealthController&, bool killed) {
                    Vortanix::WeaponStats::Of(world).RecordHit(type, killed);
                });
            }
        } else {
            engine::Log::Error(fmt::format("Mine \"{}\": explosionTemplate \"{}\" has no Explosion; it does no harm",
                                           Owner().Name(), explosionTemplate.path));
        }
    }
    // Reached even when the template could not be instantiated or has no Explosion: the mine is
    // used up either way.
    world.Destroy(Owner());
}

ENGINE_TYPE(Mine, "Mine") {
    t.Field("explosionTemplate", &Mine::explosionTemplate).Field("targetTag", &Mine::targetTag);
    t.Field("damageRadius", &Mine::damageRadius).Field("damage", &Mine::damage).Field("lifetime", &Mine::lifetime);
    t.Field("blinkLight", &Mine::blinkLight).Field("blinkRate", &Mine::blinkRate);
    t.Operation("Explode", &Mine::Explode);
}
