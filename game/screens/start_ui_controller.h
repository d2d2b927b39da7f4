#pragma once

#include "engine/core/event.h"
#include "game/screens/ui_element.h"

namespace engine::input {
struct Finger;
}

namespace Core::UI {

/// The start screen: shown when a level is loaded, hidden when the game starts. While shown, a finger
/// that goes down anywhere but over a UI element (its own buttons, a pill that catches touches) starts
/// the game, so its backdrop must not catch touches.
class StartUIController : public ::UI::UIElement {
public:
    void Initialize() override;
    void SetActive(bool activate) override;
    void OnDestroyed() override;

private:
    void HandleFingerDown(const engine::input::Finger& finger);

    engine::ScopedConnection _gameStarted, _levelLoaded, _fingerDown;
};

}  // namespace Core::UI
