#pragma once

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"

namespace engine {
class SceneObject;
}
class CustomUI;

namespace UI {

/// The settings panel of the pause menu: Open (the menu's SETTINGS button) shows `panel` in place of
/// the pause menu's `pauseCard`; Close (its BACK button) puts the card back. It closes by itself when
/// the game resumes, so it never shows over play. Sits beside the pause controls (CustomUI) on their
/// object; everything runs on unscaled time, as the game is paused while it shows.
class SettingsPanel : public engine::Component {
public:
    engine::Ref<engine::SceneObject> panel;
    engine::Ref<engine::SceneObject> pauseCard;
    /// [Unit: unscaled seconds, >= 0] the panel's pop-in; 0 shows it at full size at once.
    float popDuration = 0.15f;

    bool IsOpen() const { return _open; }
    void Open();
    void Close();

    void OnFirstFrame() override;

private:
    bool _open = false;
    engine::tween::Tween _pop;
    engine::ScopedConnection _resumed;
};

}  // namespace UI
