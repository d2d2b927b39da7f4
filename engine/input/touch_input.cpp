/*
 * Registers a touch component with the world's InputSystem on creation and withdraws it on
 * destruction; Find asks that same service for the active one.
 */
#include "engine/input/touch_input.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace engine::input {

TouchInput* TouchInput::Find(World& world) { return world.Service<InputSystem>().ActiveTouchComponent(); }

void TouchInput::OnCreated() {
    GetWorld().Service<InputSystem>().RegisterTouchComponent(*this);
    _registered = true;
}

void TouchInput::OnDestroyed() {
    // Makes a second call, or one without a prior OnCreated, do nothing.
    if (!_registered) return;
    if (auto* input = GetWorld().FindService<InputSystem>()) input->UnregisterTouchComponent(*this);
    _registered = false;
}

}  // namespace engine::input

ENGINE_TYPE(engine::input::TouchInput, "TouchInput") {}
