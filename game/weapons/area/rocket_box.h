#pragma once
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace Vortanix {
class GunController;
}

/// The rocket launcher's box: its two caps swing open (130 degrees about their local z, the right one
/// up, the left one down) when the gun has `animationDuration` seconds or less left to fire, and close
/// again right after the volley.
class RocketBox : public engine::Component {
public:
    /// [Unit: s]
    float animationDuration = 0.5f;
    engine::Ref<engine::SceneObject> rightCap;
    engine::Ref<engine::SceneObject> leftCap;

    bool IsOpened() const { return _isOpened; }

    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Turn(bool open);

    engine::Ref<Vortanix::GunController> _gunController;
    engine::Vec3 _rightRest{0}, _rightOpen{0}, _leftRest{0}, _leftOpen{0};
    bool _isOpened = false;
    bool _ready = false;
};
