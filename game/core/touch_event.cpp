#include "game/core/touch_event.h"

#include "engine/core/type_registry.h"

namespace Helpers {

void TouchEvent::OnFingerDown(const engine::input::Finger&) {
    const int fingers = FingerCount();
    for (Event& e : events)
        if (fingers == e.requiredTouchCount && IsFingersInArea(e.screenArea)) e.touchEvent.Invoke();
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::TouchEvent::Event, "Helpers.TouchEvent.Event") {
    using E = Helpers::TouchEvent::Event;
    t.Field("requiredTouchCount", &E::requiredTouchCount).Field("touchEvent", &E::touchEvent);
    t.Field("screenArea", &E::screenArea);
}

ENGINE_TYPE(Helpers::TouchEvent, "Helpers.TouchEvent") {
    t.Base<Helpers::Touch>();
    t.Field("events", &Helpers::TouchEvent::events);
}
