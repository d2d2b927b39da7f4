/*
 * Opens and shuts the two caps by following the gun's countdown to its next shot. The first frame
 * works out a rest and an open angle for each cap, and each later frame compares the countdown
 * with the animation time and calls Turn when the state has to change. If the gun or a cap is
 * missing at the start, the box never becomes ready and the caps stay as they are.
 */
#include "game/weapons/area/rocket_box.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/tween/shortcuts.h"
#include "game/weapons/guns/gun_controller.h"

namespace {
/// How far each cap swings open about its local z. [Unit: degrees]
constexpr float kOpenAngle = 130;
}  // namespace

void RocketBox::OnFirstFrame() {
    _gunController.Reset(GetComponentInParent<Vortanix::GunController>());
    if (!_gunController) {
        engine::Log::Error(fmt::format("RocketBox on \"{}\" has no GunController at or above it (_gunController); "
                                       "its caps stay shut",
                                       Owner().Name()));
        return;
    }
    if (!rightCap || !leftCap) {
        engine::Log::Error(fmt::format("RocketBox on \"{}\" has no rightCap or leftCap; its caps stay shut", Owner().Name()));
        return;
    }
    // The shut pose is read from the caps as placed, so this must come before the first Turn. With
    // a rest angle of 10 about z, the right cap opens to 140 and the left to -120.
    _rightRest = rightCap->GetTransform().LocalEulerAngles();
    _leftRest = leftCap->GetTransform().LocalEulerAngles();
    _rightOpen = _rightRest + engine::Vec3(0, 0, kOpenAngle);
    _leftOpen = _leftRest - engine::Vec3(0, 0, kOpenAngle);
    // Set last, so the early returns above leave OnFrame idle instead of turning caps towards
    // angles that were not worked out.
    _ready = true;
}

void RocketBox::OnFrame() {
    Vortanix::GunController* gun = _gunController.Get();
    if (!_ready || !gun) return;
    // With animationDuration 0.5, a countdown of 0.5 or less opens the caps, and the swing takes
    // about the time that is left. When the countdown starts over at, say, 3 after the shot, they
    // shut.
    const float t = gun->GetLeftTimeToFire();
    if (_isOpened && t > animationDuration)
        Turn(false);
    else if (!_isOpened && t <= animationDuration)
        Turn(true);
}

void RocketBox::Turn(bool open) {
    // Changes as the swing starts, not when it ends, so OnFrame calls Turn once per change and
    // does not restart the tween each frame.
    _isOpened = open;
    if (engine::SceneObject* cap = rightCap.Get()) {
        // Stops a swing still under way, so two tweens do not drive the same rotation. The targets
        // are fixed angles, so an interrupted swing adds no drift.
        engine::tween::DoKill(cap->GetTransform());
        engine::tween::DoLocalRotate(cap->GetTransform(), open ? _rightOpen : _rightRest, animationDuration);
    }
    // Checked apart from the right cap: if one has been destroyed, the other still moves.
    if (engine::SceneObject* cap = leftCap.Get()) {
        engine::tween::DoKill(cap->GetTransform());
        engine::tween::DoLocalRotate(cap->GetTransform(), open ? _leftOpen : _leftRest, animationDuration);
    }
}

ENGINE_TYPE(RocketBox, "RocketBox") {
    t.Field("animationDuration", &RocketBox::animationDuration).Field("rightCap", &RocketBox::rightCap);
    t.Field("leftCap", &RocketBox::leftCap);
}
