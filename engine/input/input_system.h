#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/math.h"

namespace engine {
class World;
}

namespace engine::input {

class TouchInput;

/// One finger on the screen (the mouse's left button is finger 0). Screen positions are in pixels,
/// origin at the lower left, y up.
struct Finger {
    int index = 0;
    Vec2 screenPosition{0};
    Vec2 lastScreenPosition{0};  ///< position at the previous frame
    Vec2 startScreenPosition{0};
    bool startedOverGui = false;
    bool isOverGui = false;       ///< over a UI element that catches touches, now
    float age = 0;                ///< seconds since it went down (unscaled)
    /// Movement since the previous frame, in pixels.
    Vec2 ScreenDelta() const { return screenPosition - lastScreenPosition; }
};

/// One finger or key event as the input phase applies it (for recording play).
struct AppliedInput {
    enum class Kind { Down, Move, Up, Key, Focus };
    Kind kind = Kind::Down;
    int finger = 0;
    Vec2 position{0};
    std::string key;
    bool keyDown = false;  ///< a key going down; for Focus, the focus gained
};

/// The world's fingers and keys, fed by the window back end or by injected (scripted) events during
/// the input phase of each frame. Events are raised only while a TouchInput component is active and
/// enabled (the central component that gates touch input) -- or always when no TouchInput exists and
/// `requireTouchComponent` is false. One per world: World::Service<InputSystem>().
class InputSystem {
public:
    explicit InputSystem(World& world);
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    Event<const Finger&> FingerDown;
    /// Every frame, for every finger down (including the frame it went down).
    Event<const Finger&> FingerUpdate;
    Event<const Finger&> FingerUp;

    /// Raised for every finger whether or not the touch gate is open (UI buttons listen here, so a
    /// screen whose touch component is off still has working buttons). Raised before the gated events.
    Event<const Finger&> RawFingerDown;
    Event<const Finger&> RawFingerUp;

    /// Raised when the window gains (true) or loses (false) the input focus, as when the app goes to the
    /// background; raised whatever the touch gate, after the finger events of the same input phase.
    Event<bool> FocusChanged;
    /// Whether the window has the focus (true until a loss is applied).
    bool HasFocus() const { return _hasFocus; }

    /// Every injected event, window or script, in the order the input phase applies it.
    Event<const AppliedInput&> Applied;
    /// Fingers currently on the screen, in the order they went down. Kept up to date whatever the gate.
    const std::vector<Finger>& Fingers() const { return _fingers; }
    /// Screen size in pixels (window drawable size, or the headless size).
    Vec2 ScreenSize() const { return _screenSize; }
    void SetScreenSize(Vec2 size) { _screenSize = size; }

    /// Keys by SDL key name ("K", "Space", "Escape"...; case does not matter): held now, went down / up
    /// during this frame's input phase.
    bool KeyHeld(const std::string& key) const;
    bool KeyPressed(const std::string& key) const;
    bool KeyReleased(const std::string& key) const;

    // Injection (window back end, input scripts, tests); applied at the next input phase, in order.
    void InjectFingerDown(int index, Vec2 screenPosition);
    void InjectFingerMove(int index, Vec2 screenPosition);
    void InjectFingerUp(int index);
    void InjectKey(const std::string& key, bool down);
    /// A focus change; raised as FocusChanged at the next input phase when it changes HasFocus().
    void InjectFocus(bool focused);

    /// Called at the start of every input phase, before queued events are applied, so it can inject
    /// events for this frame (input scripts). Dropped once it answers false.
    void AddFeeder(std::function<bool()> feeder);

    /// Whether finger events are raised now (see the class comment).
    bool GateOpen() const;

    /// Answers whether a screen point is over a UI element that catches touches (set by the UI module).
    std::function<bool(Vec2)> overUiTest;
    /// Answers the screen point (pixels) of the visible UI element with that object name, or nothing
    /// (set by the UI module). Scripts and scripted players tap buttons by name through it, so a
    /// moved layout does not break them.
    std::function<std::optional<Vec2>(const std::string&)> locateUiElement;
    bool requireTouchComponent = true;

    // Internal: TouchInput components announce themselves while they exist.
    void RegisterTouchComponent(TouchInput& component);
    void UnregisterTouchComponent(TouchInput& component);
    TouchInput* ActiveTouchComponent() const;

private:
    struct Impl;
    void OnInputPhase();
    bool OverUi(Vec2 p) const;
    World& _world;
    std::vector<Finger> _fingers;
    Vec2 _screenSize{1080, 1920};
    bool _hasFocus = true;
    Impl* _impl;
    ScopedConnection _phase;
};

}  // namespace engine::input
