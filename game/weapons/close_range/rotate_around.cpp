/*
 * Turns its object a little each frame about a normalized local axis, doing nothing when the axis
 * is zero.
 */
#include "game/weapons/close_range/rotate_around.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

void RotateAround::OnFrame() {
    // At 720 degrees per second, a 0.01 s frame turns 7.2 degrees.
    const float angle = glm::radians(speed * GetWorld().GetTime().DeltaTime());
    const engine::Vec3 a = engine::math::NormalizeOrZero(axis);
    if (a == engine::Vec3(0)) return;
    engine::Transform& t = GetTransform();
    // Multiplying on the right applies the turn in the object's own axes.
    t.SetLocalRotation(t.LocalRotation() * glm::angleAxis(angle, a));
}

ENGINE_TYPE(RotateAround, "RotateAround") { t.Field("axis", &RotateAround::axis).Field("speed", &RotateAround::speed); }
