#pragma once
#include <vector>

#include "engine/core/scene_event.h"
#include "game/core/touch.h"

namespace Helpers {

/// Turns multi-finger taps in a screen half into scene events.
class TouchEvent : public Touch {
public:
    struct Event {
        int requiredTouchCount = 1;
        engine::SceneEvent<> touchEvent;
        ScreenAreas screenArea = ScreenAreas::All;
    };
    std::vector<Event> events;

protected:
    /// Every record whose finger count and area match fires, in order.
    void OnFingerDown(const engine::input::Finger& finger) override;
};

}  // namespace Helpers
