#pragma once
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

/// A small effect player for knocks: when its object's collider starts touching an object with one of
/// `tags`, each particle system of `particles` emits `emitPerCollision` particles at the first contact
/// point (once per matching tag, as a designer may list overlapping tags on purpose to strengthen it).
class CollisionParticle : public engine::Component {
public:
    /// Objects carrying a particle system.
    std::vector<engine::Ref<engine::SceneObject>> particles;
    std::vector<std::string> tags;
    int emitPerCollision = 10;

    void OnCollisionEnter(const engine::physics::Collision& collision) override;
};
