#pragma once
#include <string>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine::input {
struct Finger;
}
namespace engine::ui {
class RectTransform;
}

/// The floating joystick: shown where a finger lands; dragging away gives a direction and a strength.
class JoystickController : public engine::Component {
public:
    /// One reading, in screen pixels unless said otherwise.
    struct JoystickData {
        engine::Vec2 CenterPosition{0};
        engine::Vec2 Delta{0};
        engine::Vec2 DeltaFromStart{0};
        /// DeltaFromStart over the joystick radius in pixels; length at most 1.
        engine::Vec2 NormalizedDeltaFromStart{0};
        engine::Vec2 Direction{0};
        float ScreenMagnitude = 0;
        float NormalizedMagnitude = 0;
    };

    /// Radius as a multiple of the joystick's own on-screen height.
    float maximumRange = 1;
    engine::Ref<engine::ui::RectTransform> center;
    engine::Ref<engine::ui::RectTransform> knob;
    engine::Event<const JoystickData&> OnJoystickUpdate;
    engine::Event<const JoystickData&> OnJoystickStart;
    engine::Event<const JoystickData&> OnJoystickEnd;

    /// The registered joystick, or null.
    static JoystickController* Instance() { return _instance.Get(); }

    bool IsPressing() const;
    const JoystickData& Data() const { return _joystickData; }
    /// Radius as a fraction of the screen height.
    float CenterHeight() const { return _centerHeight; }
    void ShowJoystick(bool activate);
    void LogJoyStickData() const;

    void OnCreated() override;
    void OnFirstFrame() override;
    void OnDestroyed() override;

    // The finger handlers, public so tests can drive them without a screen.
    void HandleFingerDown(engine::Vec2 screenPosition);
    void HandleFingerUpdate(engine::Vec2 screenPosition, engine::Vec2 screenDelta);
    void HandleFingerUp();

private:
    float ScreenHeight() const;
    engine::Vec2 CenterScreenPosition() const;

    static inline engine::Ref<JoystickController> _instance;
    JoystickData _joystickData;
    float _centerHeight = 0.1f;
    int _finger = -1;  // index of the steering finger, -1 while none is down
    engine::Connection _down, _update, _up;
};
