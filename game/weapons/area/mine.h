#pragma once
#include <string>
#include <vector>

#include "engine/core/asset_refs.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

/// A mine laid by the mine dropper: the first collider tagged as one of `targetTag` to enter its
/// trigger volume sets it off (an Explosion of `damageRadius` and `damage` where it lies) and it is
/// gone. A mine nobody touches is removed after `lifetime` seconds.
class Mine : public engine::Component {
public:
    engine::TemplateRef explosionTemplate;
    std::vector<std::string> targetTag;
    float damageRadius = 10;
    float damage = 10;
    /// Seconds until an untouched mine is removed. [Limits: > 0; 0 or less: never]
    float lifetime = 30;
    /// A light blinking on the mine (optional): its scale pulses.
    engine::Ref<engine::SceneObject> blinkLight;
    /// Blinks per second of the light.
    float blinkRate = 2;
    /// The weapon type its kills count for in the run report (-1: none).
    int statsWeapon = -1;

    bool HasExploded() const { return _exploded; }
    /// Sets the mine off now (once).
    void Explode();

    void OnFirstFrame() override;
    void OnTriggerEnter(engine::physics::Collider& other) override;
    /// Also on stay: a unit already standing where the mine lands sets it off once it is armed.
    void OnTriggerStay(engine::physics::Collider& other) override { OnTriggerEnter(other); }

private:
    bool _exploded = false;
};
