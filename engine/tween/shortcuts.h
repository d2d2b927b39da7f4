#pragma once
// Tweens of a transform, made on the transform's world's TweenManager with the transform's object as
// target: they end silently when the object goes, and DoKill / DoComplete (or Kill / Complete with
// the object) reach them.
#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine {
class Transform;
}

namespace engine::tween {

class TweenManager;

/// The TweenManager of the transform's world.
TweenManager& TweensOf(Transform& transform);

/// World position to `end`.
Tween DoMove(Transform& transform, Vec3 end, float duration);
/// Position within the parent to `end`.
Tween DoLocalMove(Transform& transform, Vec3 end, float duration);
/// Local scale to `end` (or to `end` on every axis).
Tween DoScale(Transform& transform, Vec3 end, float duration);
Tween DoScale(Transform& transform, float end, float duration);
/// World rotation to `end`, the shorter way round (Euler angles in degrees, or a quaternion).
Tween DoRotate(Transform& transform, Vec3 eulerDegrees, float duration);
Tween DoRotate(Transform& transform, Quat end, float duration);
/// Local rotation to `end`, the shorter way round.
Tween DoLocalRotate(Transform& transform, Vec3 eulerDegrees, float duration);
Tween DoLocalRotate(Transform& transform, Quat end, float duration);
/// Local scale punched by `punch` and back (see TweenManager::Punch).
Tween DoPunchScale(Transform& transform, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
/// Local position punched by `punch` and back.
Tween DoPunchPosition(Transform& transform, Vec3 punch, float duration, int vibrato = 10, float elasticity = 1);
/// World position to `end` in `jumps` hops of `jumpPower` units high.
Tween DoJump(Transform& transform, Vec3 end, float jumpPower, int jumps, float duration);

/// Kills the running tweens whose target is the transform's object; returns how many.
int DoKill(Transform& transform, bool complete = false);
/// Completes the running tweens whose target is the transform's object; returns how many.
int DoComplete(Transform& transform, bool withCallbacks = true);

}  // namespace engine::tween
