/*
 * Flips the active state of each switcher's object when a finger goes down and both the finger
 * count and the screen area match.
 */
#include "game/vehicle/touch_switcher.h"

#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"

namespace Helpers {

void TouchSwitcher::OnFingerDown(const engine::input::Finger&) {
    for (Switcher& s : switchers) {
        // The count must match exactly: a switcher set to 3 ignores a count of 4.
        if (FingerCount() != s.requiredTouchCount || !IsFingersInArea(s.screenArea)) continue;
        if (s.switchObject) s.switchObject->SetActive(!s.switchObject->ActiveSelf());
    }
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::TouchSwitcher::Switcher, "Helpers.TouchSwitcher.Switcher") {
    using S = Helpers::TouchSwitcher::Switcher;
    t.Field("requiredTouchCount", &S::requiredTouchCount).Field("switchObject", &S::switchObject);
    t.Field("screenArea", &S::screenArea);
}
ENGINE_TYPE(Helpers::TouchSwitcher, "Helpers.TouchSwitcher") { t.Field("switchers", &Helpers::TouchSwitcher::switchers); }
