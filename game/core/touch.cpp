#include "game/core/touch.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/core/remote_config.h"

namespace Helpers {

void Touch::OnFirstFrame() {
    RemoteConfig* remote = RemoteConfig::Instance();
    if (remote && !remote->GetBool("touchToolsEnabled", true)) {
        GetWorld().Destroy(*this);
        return;
    }
    _fingerDown = GetWorld().Service<engine::input::InputSystem>().FingerDown.Connect(
        [this](const engine::input::Finger& f) { OnFingerDown(f); });
    _inputListenerAssigned = true;
}

int Touch::FingerCount() const {
    return static_cast<int>(GetWorld().Service<engine::input::InputSystem>().Fingers().size());
}

bool Touch::IsFingersInArea(ScreenAreas area) const {
    auto& input = GetWorld().Service<engine::input::InputSystem>();
    const float middle = input.ScreenSize().x * 0.5f;
    for (const engine::input::Finger& f : input.Fingers()) {
        if (area == ScreenAreas::Right && f.screenPosition.x < middle) return false;
        if (area == ScreenAreas::Left && f.screenPosition.x > middle) return false;
    }
    return true;
}

}  // namespace Helpers

ENGINE_TYPE(Helpers::Touch, "Helpers.Touch") {}
