#include "game/vehicle/joystick_controller.h"

#include <glm/geometric.hpp>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

void JoystickController::OnCreated() {
    if (_instance && _instance.Get() != this) {
        GetWorld().DestroyNow(*this);
        return;
    }
    _instance.Reset(this);
}

void JoystickController::OnFirstFrame() {
    auto& input = GetWorld().Service<engine::input::InputSystem>();
    // One thumb steers: the first finger that lands off the buttons. A tap on a button, or a second
    // finger, leaves the joystick alone.
    _down = input.FingerDown.Connect([this](const engine::input::Finger& f) {
        if (_finger >= 0 || f.startedOverGui) return;
        _finger = f.index;
        HandleFingerDown(f.startScreenPosition);  // where it landed, even if it moved in the same frame
    });
    _update = input.FingerUpdate.Connect([this](const engine::input::Finger& f) {
        if (f.index == _finger) HandleFingerUpdate(f.screenPosition, f.ScreenDelta());
    });
    _up = input.FingerUp.Connect([this](const engine::input::Finger& f) {
        if (f.index != _finger) return;
        _finger = -1;
        HandleFingerUp();
    });
    ShowJoystick(false);
    // The radius: the joystick element's height on screen (canvas units x canvas scale) times the range.
    float heightPixels = 0;
    if (auto* rect = GetComponent<engine::ui::RectTransform>()) {
        float scale = 1;
        if (auto* canvas = rect->GetCanvas()) scale = canvas->ScaleFactor();
        heightPixels = rect->RectSize().y * scale;
    }
    float screenHeight = ScreenHeight();
    if (heightPixels > 0 && screenHeight > 0) _centerHeight = maximumRange * heightPixels / screenHeight;
}

void JoystickController::OnDestroyed() {
    _down.Disconnect();
    _update.Disconnect();
    _up.Disconnect();
}

float JoystickController::ScreenHeight() const {
    return GetWorld().Service<engine::input::InputSystem>().ScreenSize().y;
}

engine::Vec2 JoystickController::CenterScreenPosition() const {
    return center ? center->ScreenPosition() : _joystickData.CenterPosition;
}

bool JoystickController::IsPressing() const { return knob && knob->Owner().ActiveSelf(); }

void JoystickController::ShowJoystick(bool activate) {
    if (center) center->Owner().SetActive(activate);
    if (knob) knob->Owner().SetActive(activate);
}

void JoystickController::HandleFingerDown(engine::Vec2 screenPosition) {
    if (center) center->SetScreenPosition(screenPosition);
    if (knob) knob->SetScreenPosition(screenPosition);
    ShowJoystick(true);
    _joystickData = JoystickData{};
    _joystickData.CenterPosition = screenPosition;
    OnJoystickStart.Raise(_joystickData);
}

void JoystickController::HandleFingerUpdate(engine::Vec2 screenPosition, engine::Vec2 screenDelta) {
    const float h = ScreenHeight();
    if (h <= 0) return;
    engine::Vec2 centre = CenterScreenPosition();
    engine::Vec2 toFinger = screenPosition - centre;
    float distance = glm::length(toFinger);
    float r = std::clamp(distance / h, 0.f, _centerHeight);
    engine::Vec2 direction = distance <= 0.00001f ? engine::Vec2(0) : toFinger / distance;
    engine::Vec2 knobPosition = centre + direction * r * h;
    if (knob) knob->SetScreenPosition(knobPosition);

    JoystickData& d = _joystickData;
    d.Direction = direction;
    d.Delta = screenDelta;
    d.DeltaFromStart = knobPosition - d.CenterPosition;
    float radius = _centerHeight * h;
    d.NormalizedDeltaFromStart = radius > 0 ? d.DeltaFromStart / radius : engine::Vec2(0);
    d.ScreenMagnitude = glm::length(d.DeltaFromStart);
    d.NormalizedMagnitude = glm::length(d.NormalizedDeltaFromStart);
    OnJoystickUpdate.Raise(d);
}

void JoystickController::HandleFingerUp() {
    ShowJoystick(false);
    OnJoystickEnd.Raise(_joystickData);
}

void JoystickController::LogJoyStickData() const {
    auto v = [](engine::Vec2 p) { return fmt::format("({:.2f}, {:.2f})", p.x, p.y); };
    const JoystickData& d = _joystickData;
    engine::Log::Info("CenterPosition: " + v(d.CenterPosition) + "\n" + "Delta: " + v(d.Delta) + "\n" +
                      "DeltaFromStart: " + v(d.DeltaFromStart) + "\n" + "NormalizedDeltaFromStart: " +
                      v(d.NormalizedDeltaFromStart) + "\n" + "Direction: " + v(d.Direction) + "\n" +
                      "ScreenMagnitude: " + fmt::format("{:.2f}", d.ScreenMagnitude) + "\n" +
                      "NormalizedMagnitude: " + fmt::format("{:.2f}", d.NormalizedMagnitude) + "\n");
}

ENGINE_TYPE(JoystickController, "JoystickController") {
    t.Field("maximumRange", &JoystickController::maximumRange);
    t.Field("center", &JoystickController::center).Field("knob", &JoystickController::knob);
    t.Operation("ShowJoystick", &JoystickController::ShowJoystick);
}
