#include "game/core/triggers/key_event.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"

namespace Helpers {

void KeyEvent::OnFrame() {
    if (keys.empty()) return;
    const auto& input = GetWorld().Service<engine::input::InputSystem>();
    std::size_t down = 0;
    bool released = false;
    for (const std::string& key : keys) {
        const bool up = input.KeyReleased(key);
        if (input.KeyHeld(key) || up) ++down;
        released = released || up;
    }
    if (down == keys.size() && released) keyPress.Invoke();
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::KeyEvent, "Helpers.KeyEvent") {
    t.Field("keyPress", &Helpers::KeyEvent::keyPress).Field("keys", &Helpers::KeyEvent::keys);
}
