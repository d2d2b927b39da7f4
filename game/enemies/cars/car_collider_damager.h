#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_event.h"

namespace engine::physics {
class Rigidbody;
}

namespace Vortanix {

class HealthController;

/// Makes a car hurt what it rams: on every physics step of a hard contact with a body tagged as one of
/// `tagsToDamage`, the impact speed (the car's own speed against a person, else the closing speed) is
/// mapped through `damageSpeedRange` onto `damageRange` and `forceRange`; the struck object takes the
/// damage at most once per `damageCooldown` and is pushed away. Slower impacts do nothing.
class CarColliderDamager : public engine::Component {
public:
    /// Damage at the lowest (x) and highest (y) counted speed.
    engine::Vec2 damageRange{10, 20};
    /// Impact speeds mapped onto the ranges; below x nothing happens, above y the ends hold. [Unit: wu/s]
    engine::Vec2 damageSpeedRange{10, 20};
    std::vector<std::string> tagsToDamage;
    /// Least game time between two damages to one object. [Unit: s]
    float damageCooldown = 0.5f;
    /// Push (a velocity change, wu/s) at the lowest (x) and highest (y) counted speed.
    engine::Vec2 forceRange{0, 0};
    /// Push level: no vertical part.
    bool supressYForce = false;
    /// Fired for every counted impact.
    engine::SceneEvent<> onHit;
    /// Raised after damage to a health that was alive, with whether the hit killed it (the weapon
    /// counts its hits and kills by it).
    engine::Event<HealthController&, bool> OnDamageDealt;

    /// Where `value` lies between the ends of `range` (0 at x, 1 at y), unclamped. Equal ends make a
    /// step: 1 at or above them, 0 below, never a division by zero.
    static float RangeRatio(float value, engine::Vec2 range);
    /// The object a contact is with: the other collider's body's object, or the collider's own object
    /// when it has no body.
    static engine::SceneObject& StruckObject(const engine::physics::Collision& collision);
    /// Damage dealt at `speed`: the damage range at the clamped ratio (0 below the speed range).
    float DamageAt(float speed) const;

    void OnCreated() override;
    void OnCollisionEnter(const engine::physics::Collision& collision) override { Hit(collision); }
    void OnCollisionStay(const engine::physics::Collision& collision) override { Hit(collision); }

private:
    struct Struck {
        engine::Ref<engine::SceneObject> object;
        double time;
    };
    void Hit(const engine::physics::Collision& collision);
    bool InCooldown(const engine::SceneObject& object, double now) const;
    void Record(engine::SceneObject& object, double now);
    void Push(engine::physics::Rigidbody& other, float ratio);
    void ForgetOld(double now);

    engine::physics::Rigidbody* _body = nullptr;
    std::vector<Struck> _lastDamage;
};

}  // namespace Vortanix
