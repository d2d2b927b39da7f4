#pragma once
#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/scene_event.h"

namespace engine::ui {

/// A button: a finger that goes down over it (over a raycast-target graphic on its object or its
/// children, with nothing that catches touches in front) presses it; lifting that finger while still
/// over it clicks it. A button that is not `interactable` still catches the touch but does not click.
class Button : public Component {
public:
    bool interactable = true;
    /// Raised on each click, before `onClick`'s calls and listeners run.
    Event<> Click;
    SceneEvent<> onClick;

    bool IsInteractable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }
    /// Clicks it from code (does nothing when not interactable).
    void Press();
};

}  // namespace engine::ui
