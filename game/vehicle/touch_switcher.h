#pragma once
#include <vector>

#include "engine/core/ref.h"
#include "game/core/touch.h"

namespace Helpers {

/// Toggles scene objects with multi-finger taps in screen halves (debug tools).
class TouchSwitcher : public Touch {
public:
    struct Switcher {
        int requiredTouchCount = 3;
        engine::Ref<engine::SceneObject> switchObject;
        ScreenAreas screenArea = ScreenAreas::All;
    };
    std::vector<Switcher> switchers;

protected:
    void OnFingerDown(const engine::input::Finger& finger) override;
};

}  // namespace Helpers
