/*
 * Builds each transform tween from a getter and a setter lambda, hands them to the TweenManager of
 * the transform's world and tags the result with the owning object. The lambdas hold a raw
 * Transform pointer and run in later frames, so that tag matters: a core checks its target before
 * it starts or applies anything, and ends without calling them once the object is gone.
 */
#include "engine/tween/shortcuts.h"

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/tween/tween_manager.h"

namespace engine::tween {

namespace {
// SetTarget changes the shared core and returns the handle, so the copy given back refers to the
// same tween.
Tween Targeted(Transform& t, Tween tween) { return tween.SetTarget(t.Owner()); }
}  // namespace

TweenManager& TweensOf(Transform& transform) { return transform.Owner().GetWorld().Service<TweenManager>(); }

Tween DoMove(Transform& t, Vec3 end, float duration) {
    // The pointer is captured by value because the lambdas run long after this call has returned.
    Transform* p = &t;
    return Targeted(t, TweensOf(t).To<Vec3>([p] { return p->Position(); }, [p](Vec3 v) { p->SetPosition(v); }, end, duration));
}

Tween DoLocalMove(Transform& t, Vec3 end, float duration) {
    Transform* p = &t;
    return Targeted(t, TweensOf(t).To<Vec3>([p] { return p->LocalPosition(); }, [p](Vec3 v) { p->SetLocalPosition(v); },
                                            end, duration));
}

Tween DoScale(Transform& t, Vec3 end, float duration) {
    Transform* p = &t;
    return Targeted(t, TweensOf(t).To<Vec3>([p] { return p->LocalScale(); }, [p](Vec3 v) { p->SetLocalScale(v); }, end,
                                            duration));
}

Tween DoScale(Transform& t, float end, float duration) { return DoScale(t, Vec3(end), duration); }

Tween DoRotate(Transform& t, Quat end, float duration) {
    Transform* p = &t;
    return Targeted(t, TweensOf(t).To<Quat>([p] { return p->Rotation(); }, [p](Quat q) { p->SetRotation(q); }, end, duration));
}

// The angles become a quaternion first, so whole turns are lost: from no rotation, 270 degrees
// about one axis plays as 90 degrees the other way.
Tween DoRotate(Transform& t, Vec3 eulerDegrees, float duration) { return DoRotate(t, math::FromEuler(eulerDegrees), duration); }

Tween DoLocalRotate(Transform& t, Quat end, float duration) {
    Transform* p = &t;
    return Targeted(t, TweensOf(t).To<Quat>([p] { return p->LocalRotation(); }, [p](Quat q) { p->SetLocalRotation(q); },
                                            end, duration));
}

Tween DoLocalRotate(Transform& t, Vec3 eulerDegrees, float duration) {
    return DoLocalRotate(t, math::FromEuler(eulerDegrees), duration);
}

Tween DoPunchScale(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    Transform* p = &t;
    // The scale read when the punch starts is the one it returns to, so a punch begun while
    // another is still running takes the displaced scale as its rest.
    return Targeted(t, TweensOf(t).Punch([p] { return p->LocalScale(); }, [p](Vec3 v) { p->SetLocalScale(v); }, punch,
                                         duration, vibrato, elasticity));
}

Tween DoPunchPosition(Transform& t, Vec3 punch, float duration, int vibrato, float elasticity) {
    Transform* p = &t;
    return Targeted(t, TweensOf(t).Punch([p] { return p->LocalPosition(); }, [p](Vec3 v) { p->SetLocalPosition(v); },
                                         punch, duration, vibrato, elasticity));
}

Tween DoJump(Transform& t, Vec3 end, float jumpPower, int jumps, float duration) {
    Transform* p = &t;
    return Targeted(t, TweensOf(t).Jump([p] { return p->Position(); }, [p](Vec3 v) { p->SetPosition(v); }, end, jumpPower,
                                        jumps, duration));
}

// Matching is by object, not by property: a DoMove and a DoScale on the same transform both end
// here.
int DoKill(Transform& t, bool complete) { return TweensOf(t).Kill(t.Owner(), complete); }

int DoComplete(Transform& t, bool withCallbacks) { return TweensOf(t).Complete(t.Owner(), withCallbacks); }

}  // namespace engine::tween
